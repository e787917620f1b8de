#pragma once

#include <functional>
#include <string>

enum ofLogLevel {
    OF_LOG_VERBOSE,
    OF_LOG_NOTICE,
    OF_LOG_WARNING,
    OF_LOG_ERROR,
    OF_LOG_FATAL_ERROR,
    OF_LOG_SILENT
};

// One line per call. Lines below the current level are dropped; the rest go to
// the sink, which is standard error unless someone installed another one.
void ofLog(ofLogLevel level, const std::string& message);
void ofSetLogLevel(ofLogLevel level);
ofLogLevel ofGetLogLevel();

using ofLogSink = std::function<void(ofLogLevel, const std::string&)>;
// An empty sink restores standard error.
void ofSetLogSink(ofLogSink sink);

// Installs a sink for as long as it lives, then puts back the one it replaced. Scopes
// nest: each one ends before the one it was installed over.
class ofScopedLogSink {
public:
    explicit ofScopedLogSink(ofLogSink sink);
    ~ofScopedLogSink();
    ofScopedLogSink(const ofScopedLogSink&) = delete;
    ofScopedLogSink& operator=(const ofScopedLogSink&) = delete;

    // Hands a line on to the sink this one replaced (standard error when there was
    // none), as it would have had it: for a sink that watches the lines and keeps them
    // flowing.
    void passOn(ofLogLevel level, const std::string& message) const;

private:
    ofLogSink previous_;
};

// "[ error ] " and the like: the prefix that standard error shows before a message.
const char* ofLogLevelName(ofLogLevel level);
