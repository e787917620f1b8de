#include "ofLog.h"

#include <cstdio>

namespace {
ofLogLevel currentLevel = OF_LOG_NOTICE;
ofLogSink currentSink;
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
    if (level < currentLevel || level == OF_LOG_SILENT) return;
    if (currentSink) {
        currentSink(level, message);
        return;
    }
    std::fprintf(stderr, "[ %s ] %s\n", ofLogLevelName(level), message.c_str());
}

void ofSetLogLevel(ofLogLevel level) {
    currentLevel = level;
}
ofLogLevel ofGetLogLevel() {
    return currentLevel;
}
void ofSetLogSink(ofLogSink sink) {
    currentSink = std::move(sink);
}
