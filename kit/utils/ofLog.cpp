/*
 * Filters log lines by level and sends them to the sink in the kit's shared settings, or to
 * standard error when none is set. The setters, ofLog and ofScopedLogSink all act on that one
 * state, so a scoped sink takes effect for every later ofLog call until it ends.
 */
#include "ofLog.h"

#include <cstdio>

#include "../detail/ofKitState.h"
#include "../detail/ofSettingsState.h"

namespace {
kitDetail::SettingsState& settings() {
    return *kitDetail::kit().settings;
}

void writeToStandardError(ofLogLevel level, const std::string& message) {
    std::fprintf(stderr, "[ %s ] %s\n", ofLogLevelName(level), message.c_str());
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
    const kitDetail::SettingsState& s = settings();
    // Relies on the order of the enumerators: with OF_LOG_SILENT, the highest, as the level, every
    // lower line is dropped, and the second test drops a line that is itself marked silent.
    if (level < s.logLevel || level == OF_LOG_SILENT) return;
    if (s.logSink) {
        s.logSink(level, message);
        return;
    }
    writeToStandardError(level, message);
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

// The old sink is moved out before the body stores the new one; otherwise it would be lost.
ofScopedLogSink::ofScopedLogSink(ofLogSink sink) : previous_(std::move(settings().logSink)) {
    settings().logSink = std::move(sink);
}

ofScopedLogSink::~ofScopedLogSink() {
    settings().logSink = std::move(previous_);
}

void ofScopedLogSink::passOn(ofLogLevel level, const std::string& message) const {
    if (previous_) {
        previous_(level, message);
    } else {
        writeToStandardError(level, message);
    }
}
