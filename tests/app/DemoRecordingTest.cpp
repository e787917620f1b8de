#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "DemoInWindow.h"
#include "ofSession.h"

namespace {

std::string sessionPath() {
    return testing::TempDir() + "demo-recording-" + std::to_string(getpid()) + ".session";
}

class DemoRecordingTest : public DemoInWindow {
protected:
    DemoRecordingTest() : DemoInWindow({}, {"--record-session", sessionPath()}) {}
    void TearDown() override {
        DemoInWindow::TearDown();
        std::remove(sessionPath().c_str());
    }
};

TEST_F(DemoRecordingTest, TheSessionHoldsTheSettingsAndWhatEachUpdateSaw) {
    ASSERT_TRUE(server->xdotool("mousemove --window " + windowId() + " 123 77"));
    pause(0.3);
    server->xdotool("key --window " + windowId() + " Escape");
    expectEndWithStatus(0);

    ofSession session;
    std::string reason;
    ASSERT_TRUE(ofReadSession(sessionPath(), session, reason)) << reason;
    ASSERT_NE(session.setting("picture"), nullptr);
    EXPECT_EQ(*session.setting("picture"), "fondo.jpg");
    EXPECT_EQ(*session.setting("fit"), "none");
    EXPECT_EQ(*session.setting("size"), "640x480");
    EXPECT_EQ(*session.setting("fullscreen"), "no");
    ASSERT_FALSE(session.updates.empty());
    EXPECT_EQ(session.updates.front().frame, 0);
    const auto pointedAt = [](const ofSessionUpdate& update) {
        return update.pointerX == 123 && update.pointerY == 77;
    };
    EXPECT_TRUE(std::any_of(session.updates.begin(), session.updates.end(), pointedAt));
    EXPECT_TRUE(pointedAt(session.updates.back()));
    EXPECT_EQ(session.updates.back().windowWidth, kDemoWidth);
    EXPECT_EQ(session.updates.back().windowHeight, kDemoHeight);
    // Each update's kit time, never going back; the run lasted the pause at least.
    EXPECT_EQ(session.version, 2);
    EXPECT_GE(session.updates.front().timeMicros, 0);
    for (size_t i = 1; i < session.updates.size(); ++i) {
        EXPECT_GE(session.updates[i].timeMicros, session.updates[i - 1].timeMicros) << i;
    }
    EXPECT_GE(session.updates.back().timeMicros, 300000);
}

TEST(DemoRecording, ASessionThatCannotBeWrittenEndsTheDemoWithStatus1) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps)";
    PrivateXServer server;
    ASSERT_TRUE(server.ready());
    ChildProgram demo(WATER_DEMO_PATH, {"DISPLAY=" + server.name()},
                      {"--record-session", "/nonexistent-folder/live.session"});
    ASSERT_TRUE(demo.waitForEnd(60));
    ASSERT_TRUE(WIFEXITED(demo.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(demo.waitStatus()), 1);
    EXPECT_NE(demo.standardError().find("waterDemo: --record-session: "), std::string::npos)
        << demo.standardError();
}

}  // namespace
