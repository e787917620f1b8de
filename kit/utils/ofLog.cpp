#include "ofLog.h"

#include <cstdio>

#include "../app/ofKitState.h"

namespace {
ofSettingsState& settings() {
    return ofKit().settings;
}
}  // namespace

const char* ofLogLevelName(ofLogLevel level) {
    switch (level) {
        case OF_LOG_VERBOSE:
            return "verbose";
        case OF_LOG_NOTICE:
            return "notice";
        case OF_LOG_WARNING:
            return "warning";
        case OF_LOG_ERROR:
            return "error";
        case OF_LOG_FATAL_ERROR:
            return "fatal";
        case OF_LOG_SILENT:
            break;
    }
    return "silent";
}

void ofLog(ofLogLevel level, const std::string& message) {
    const ofSettingsState& s = settings();
    if (level < s.logLevel || level == OF_LOG_SILENT) return;
    if (s.logSink) {
        s.logSink(level, message);
        return;
    }
    std::fprintf(stderr, "[ %s ] %s\n", ofLogLevelName(level), message.c_str());
}

void ofSetLogLevel(ofLogLevel level) {
    settings().logLevel = level;
}
ofLogLevel ofGetLogLevel() {
    return settings().logLevel;
}
void ofSetLogSink(ofLogSink sink) {
    settings().logSink = std::move(sink);
}
