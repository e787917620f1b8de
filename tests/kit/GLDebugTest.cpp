#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProgram.h"
#include "HeadlessGL.h"
#include "ofMain.h"

namespace {

constexpr int kFaultyFrame = 2;
constexpr int kFrames = 5;
// No GL capability has this number, so enabling it raises GL_INVALID_ENUM.
constexpr GLenum kNoSuchCapability = 0x1234;

// Draws normally, except that one frame makes a call the GL refuses.
class FaultyFrameApp : public ofBaseApp {
public:
    void draw() override {
        ofSetColor(255);
        ofEllipse(20, 20, 20, 20);
        if (ofGetFrameNum() == kFaultyFrame) glEnable(kNoSuchCapability);
    }
};

struct DebugRun {
    std::vector<std::string> errors;
    int framesRun = 0;
    GLenum pendingAfterRun = GL_NO_ERROR;
};

DebugRun runFaultyApp(bool debug) {
    resetKitState();
    while (glGetError() != GL_NO_ERROR) {
    }
    const bool previous = ofGetGLDebug();
    ofSetGLDebug(debug);
    DebugRun run;
    ofSetLogSink([&](ofLogLevel level, const std::string& line) {
        if (level >= OF_LOG_ERROR) run.errors.push_back(line);
    });
    ofAppHeadlessWindow& window = headlessWindow();
    window.clearRunSettings();
    ofSetupOpenGL(&window, 640, 480, 0);
    window.setFrameCount(kFrames);
    window.setAfterDisplay([&](int frame) { run.framesRun = frame + 1; });
    ofRunApp(new FaultyFrameApp);
    run.pendingAfterRun = glGetError();
    window.clearRunSettings();
    ofSetLogSink({});
    ofSetGLDebug(previous);
    resetKitState();
    return run;
}

TEST(GLDebug, ReportsTheFrameThatRaisedAnErrorAndRunsOn) {
    const DebugRun run = runFaultyApp(true);
    EXPECT_EQ(run.framesRun, kFrames);
    // The flag, then Mesa's KHR_debug message that explains it.
    ASSERT_EQ(run.errors.size(), 2u);
    EXPECT_EQ(run.errors[0], "GL error GL_INVALID_ENUM in frame " + std::to_string(kFaultyFrame));
    EXPECT_EQ(run.errors[1].rfind("GL: ", 0), 0u) << run.errors[1];
    EXPECT_NE(run.errors[1].find("glEnable"), std::string::npos) << run.errors[1];
    EXPECT_EQ(run.pendingAfterRun, static_cast<GLenum>(GL_NO_ERROR));
}

// Off, the loop never asks the GL for its errors: the flag is still pending when the run
// is over, and nothing is logged.
TEST(GLDebug, IsOffByDefaultAndThenLeavesTheErrorFlagAlone) {
    const DebugRun run = runFaultyApp(false);
    EXPECT_EQ(run.framesRun, kFrames);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.pendingAfterRun, static_cast<GLenum>(GL_INVALID_ENUM));
}

// The environment is read once, at the first question, so each value is asked about by
// a fresh copy of this program that asks nothing else and answers with its exit status.
const ChildRole glDebugProbe("gl-debug-probe", [] { return ofGetGLDebug() ? 1 : 0; });

bool debugInFreshProcess(const std::string& setting) {
    const ChildResult child = runChildRole("gl-debug-probe", {setting});
    return child.exitedNormally && child.exitStatus == 1;
}

TEST(GLDebug, IsTurnedOnByTheEnvironment) {
    EXPECT_TRUE(debugInFreshProcess("KELVRA_GL_DEBUG=1"));
    EXPECT_FALSE(debugInFreshProcess("KELVRA_GL_DEBUG=0"));
    // A bare name takes the variable out of the child's environment.
    EXPECT_FALSE(debugInFreshProcess("KELVRA_GL_DEBUG"));
}

}  // namespace
