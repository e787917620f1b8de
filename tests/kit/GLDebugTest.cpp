#include <gtest/gtest.h>

#include <cstdio>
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

// What the kit creates must leave an error flag raised before it pending, so that the
// report at the end of the frame still names it.
TEST(GLDebug, AnErrorRaisedBeforeATextureIsMadeIsStillPendingAfterIt) {
    resetKitState();
    glEnable(kNoSuchCapability);
    ofTexture texture;
    ASSERT_TRUE(texture.allocate(4, 4, GL_RGBA32F_ARB));
    ofFbo fbo;
    fbo.allocate(4, 4, GL_RGBA);
    EXPECT_EQ(ofGLErrorName(glGetError()), "GL_INVALID_ENUM");
}

// The font texture is made by the first text a context draws, so a fresh process draws.
const ChildRole firstTextAfterAnError("first-text-after-an-error", [] {
    headlessWindow();
    glEnable(kNoSuchCapability);
    ofDrawBitmapString("text", 10, 20);
    std::printf("%s", ofGLErrorName(glGetError()).c_str());
    return 0;
});

TEST(GLDebug, AnErrorRaisedBeforeTheFirstTextIsStillPendingAfterIt) {
    const ChildResult child = runChildRole("first-text-after-an-error");
    ASSERT_TRUE(child.exitedNormally);
    EXPECT_EQ(child.exitStatus, 0);
    EXPECT_EQ(child.output, "GL_INVALID_ENUM");
}

TEST(GLDebug, ErrorsAndFramebufferStatusesHaveTheirGLNames) {
    struct Case {
        std::string (*name)(GLenum);
        GLenum value;
        const char* expected;
    };
    const Case cases[] = {
        {ofGLErrorName, GL_INVALID_ENUM, "GL_INVALID_ENUM"},
        {ofGLErrorName, GL_INVALID_FRAMEBUFFER_OPERATION, "GL_INVALID_FRAMEBUFFER_OPERATION"},
        {ofGLErrorName, GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY"},
        {ofGLErrorName, 0x1234, "0x1234"},
        {ofFramebufferStatusName, GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT,
         "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
        {ofFramebufferStatusName, GL_FRAMEBUFFER_UNSUPPORTED, "GL_FRAMEBUFFER_UNSUPPORTED"},
        {ofFramebufferStatusName, 0xABCD, "0xABCD"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.name(c.value), c.expected);
}

// Shared-exponent colour can be sampled but not drawn into, which llvmpipe reports as
// an unsupported combination when it is attached.
TEST(GLDebug, AnIncompleteFramebufferIsLoggedWithItsStatusName) {
    resetKitState();
    std::vector<std::string> errors;
    ofSetLogSink([&](ofLogLevel level, const std::string& line) {
        if (level >= OF_LOG_ERROR) errors.push_back(line);
    });
    ofFbo fbo;
    fbo.allocate(4, 4, GL_RGB9_E5);
    ofSetLogSink({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "ofFbo: framebuffer 4x4 is incomplete (GL_FRAMEBUFFER_UNSUPPORTED)");
}

}  // namespace
