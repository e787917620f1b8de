#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofLog.h"

namespace {

using Lines = std::vector<std::string>;

ofLogSink keepingIn(Lines& lines, const std::string& who) {
    return [&lines, who](ofLogLevel level, const std::string& message) {
        lines.push_back(who + " " + ofLogLevelName(level) + " " + message);
    };
}

// A tool that watches the kit's lines while someone else (a test, another tool) already
// collects them: the lines reach both, and each sink comes back when its scope ends.
TEST(ofScopedLogSinkTest, ScopesNestPassLinesOnAndRestoreTheSinkTheyReplaced) {
    Lines lines;
    ofSetLogSink(keepingIn(lines, "outer"));
    {
        const ofScopedLogSink quiet(keepingIn(lines, "quiet"));
        ofLog(OF_LOG_NOTICE, "one");
        {
            const ofScopedLogSink* self = nullptr;
            const ofScopedLogSink watching([&](ofLogLevel level, const std::string& message) {
                lines.push_back("watching " + message);
                self->passOn(level, message);
            });
            self = &watching;
            ofLog(OF_LOG_ERROR, "two");
        }
        ofLog(OF_LOG_WARNING, "three");
    }
    ofLog(OF_LOG_NOTICE, "four");
    ofSetLogSink({});

    EXPECT_EQ(lines, (Lines{"quiet notice one", "watching two", "quiet error two",
                            "quiet warning three", "outer notice four"}));
}

// Over no sink at all a passed-on line is written exactly as the kit writes it itself.
TEST(ofScopedLogSinkTest, PassingOnOverNoSinkWritesTheKitsOwnLine) {
    ofSetLogSink({});
    testing::internal::CaptureStderr();
    {
        const ofScopedLogSink* self = nullptr;
        const ofScopedLogSink watching(
            [&](ofLogLevel level, const std::string& message) { self->passOn(level, message); });
        self = &watching;
        ofLog(OF_LOG_WARNING, "passed on");
    }
    ofLog(OF_LOG_WARNING, "written directly");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ warning ] passed on\n[ warning ] written directly\n");
}

}  // namespace
