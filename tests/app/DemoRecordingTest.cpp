/*
 * Runs the real demo with --record-session on a private X server and checks the session file it
 * leaves behind. The fixture starts the demo; its tests then act on the window or the process,
 * wait for the end and read the file back with ofReadSession. While the demo still runs,
 * waitForSession polls the file and accepts one that is cut short, whereas a plain read afterwards
 * tells a completed session from an unfinished one. Tests outside the fixture start their own
 * server and demo, for sessions that cannot be written.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "BuiltPrograms.h"
#include "DemoInWindow.h"
#include "ofSession.h"

namespace {

// The process id keeps test processes running side by side off each other's file. Within one
// process the path is the same on each call, so the demo's command line, the tests and the
// tear-down agree on it.
std::string sessionPath() {
    return testing::TempDir() + "demo-recording-" + std::to_string(getpid()) + ".session";
}

// The public members let the actions in SessionEnding, which are not members of the fixture, reach
// what DemoInWindow keeps protected.
class DemoRecordingTest : public DemoInWindow {
public:
    pid_t demoPid() const { return demo->pid(); }
    const PrivateXServer& xServer() const { return *server; }
    std::string windowName() const { return windowId(); }
    // Leaves server null, so xServer() must not be called afterwards; the reset in the base
    // tear-down then does nothing.
    void stopServer() { server.reset(); }

protected:
    DemoRecordingTest() : DemoInWindow({}, {"--record-session", sessionPath()}) {}
    // The base tear-down destroys the demo's ChildProgram first, and only then is its file
    // removed. A skipped test has no file, and the failed remove is ignored.
    void TearDown() override {
        DemoInWindow::TearDown();
        std::remove(sessionPath().c_str());
    }
};

TEST_F(DemoRecordingTest, TheSessionHoldsTheSettingsAndWhatEachUpdateSaw) {
    ASSERT_TRUE(server->xdotool("mousemove --window " + windowId() + " 123 77"));
    pause(0.3);
    // The key goes out only after the pause, so that updates with the pointer at (123, 77) are
    // recorded before the demo ends.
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
    // Stops here on an empty session, since front() and back() below need at least one update.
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
    // Declared before the demo and so destroyed after it: the display outlasts the program that
    // uses it.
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

// The session under its own name, once its first second is written (a bounded wait).
bool waitForSession(const std::string& path, size_t moreUpdatesThan, ofSession& session) {
    // The pause stands in the loop's step, so it follows each read that fails or finds too few
    // updates. The count must be exceeded: 0 asks for at least one update, and the size of an
    // earlier read asks for growth since then.
    for (const auto deadline = deadlineIn(30); std::chrono::steady_clock::now() < deadline;
         pause(0.1)) {
        std::string reason;
        if (ofReadSession(path, session, reason, ofSessionCutShort::read) &&
            session.updates.size() > moreUpdatesThan) {
            return true;
        }
    }
    return false;
}

struct SessionEnding {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Ends the demo from outside while it is recording. The ASSERT macros used in these actions
    // return without a value, so an action must return void.
    std::function<void(DemoRecordingTest&)> end;
    // -1: killed, with no exit status.
    int exitStatus;
    // Whether ofReadSession accepts the file without being told to read one that is cut short.
    bool complete;
};

class DemoRecordingEnds : public DemoRecordingTest,
                          public testing::WithParamInterface<SessionEnding> {};

// The session is on disk while it is recorded, growing; however the demo ends, what was
// recorded is kept: completed where the demo still runs its exit path, all but the last
// second where it cannot (SIGKILL), and that file replays with one warning.
TEST_P(DemoRecordingEnds, KeepsTheSession) {
    ofSession early, later;
    ASSERT_TRUE(waitForSession(sessionPath(), 0, early)) << "no session on disk";
    EXPECT_TRUE(early.cutShort);
    ASSERT_TRUE(waitForSession(sessionPath(), early.updates.size(), later))
        << "the session does not grow";
    GetParam().end(*this);
    ASSERT_TRUE(demo->waitForEnd(kEndSeconds)) << "the demo did not end";
    if (GetParam().exitStatus < 0) {
        EXPECT_TRUE(WIFSIGNALED(demo->waitStatus()));
    } else {
        ASSERT_TRUE(WIFEXITED(demo->waitStatus()));
        EXPECT_EQ(WEXITSTATUS(demo->waitStatus()), GetParam().exitStatus);
    }
    ofSession session;
    std::string reason;
    EXPECT_EQ(ofReadSession(sessionPath(), session, reason), GetParam().complete) << reason;
    if (GetParam().complete) {
        // The demo went on recording after the second read, so the finished file may hold more
        // updates than that read saw, but never fewer.
        EXPECT_GE(session.updates.size(), later.updates.size());
        return;
    }
    ChildProgram render(builtProgram("waterRender"), {}, {"--replay", sessionPath()});
    ASSERT_TRUE(render.waitForEnd(kEndSeconds));
    ASSERT_TRUE(WIFEXITED(render.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(render.waitStatus()), 0) << render.standardError();
    const std::string errors = render.standardError();
    const size_t warning = errors.find("cut short after ");
    EXPECT_NE(warning, std::string::npos) << errors;
    // The search resumes one character past the first warning, so a second one would be found. Had
    // there been no first, npos + 1 wraps to 0 and the whole text is searched.
    EXPECT_EQ(errors.find("cut short", warning + 1), std::string::npos) << errors;
}

// 128 + SIGHUP is the status a shell reports for a program killed by that signal. Here the demo
// has to return it from a normal exit, because the test checks WIFEXITED first.
INSTANTIATE_TEST_SUITE_P(
    Endings, DemoRecordingEnds,
    testing::Values(
        SessionEnding{"Sighup",
                      [](DemoRecordingTest& t) { ASSERT_EQ(kill(t.demoPid(), SIGHUP), 0); },
                      128 + SIGHUP, true},
        SessionEnding{"WindowKilled",
                      [](DemoRecordingTest& t) {
                          ASSERT_TRUE(t.xServer().xdotool("windowkill " + t.windowName()));
                      },
                      1, true},
        SessionEnding{"ServerGone", [](DemoRecordingTest& t) { t.stopServer(); }, 1, true},
        SessionEnding{"Sigkill",
                      [](DemoRecordingTest& t) { ASSERT_EQ(kill(t.demoPid(), SIGKILL), 0); }, -1,
                      false}),
    [](const testing::TestParamInfo<SessionEnding>& info) { return std::string(info.param.name); });

// A session that cannot be written any further is said at once, and the demo ends with
// status 1 instead of running on and losing what it records.
TEST(DemoRecording, ASessionThatCannotBeSavedAnyFurtherEndsTheDemoWithStatus1) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps)";
    // Without the .session ending, this folder cannot clash with the file of sessionPath(), which
    // starts the same way.
    const std::string folder = testing::TempDir() + "demo-recording-" + std::to_string(getpid());
    struct Failure {
        const char* name;
        // Shell text run before the demo, and what is done to its session once it is on disk.
        const char* shellFirst;
        std::function<void()> afterFirstSecond;
        const char* says;
    };
    const Failure failures[] = {
        // The file may grow to 512 bytes; the signal that would kill the process at the
        // limit is ignored, so the write fails as on a full disk.
        {"FileTooLarge", "trap '' XFSZ; ulimit -f 1;", [] {}, "File too large"},
        {"FolderGone", "", [&folder] { std::filesystem::remove_all(folder); }, "the file is gone"},
    };
    for (const Failure& failure : failures) {
        // Made afresh for each case, since the previous one removed it.
        std::filesystem::create_directories(folder);
        const std::string session = folder + "/live.session";
        PrivateXServer server;
        ASSERT_TRUE(server.ready());
        // An ignored signal and a file size limit both survive exec, so they hold for the demo. As
        // exec replaces the shell, the wait status read below is the demo's own.
        ChildProgram demo("/bin/sh", {"DISPLAY=" + server.name(), "MESA_SHADER_CACHE_DISABLE=true"},
                          {"-c", std::string(failure.shellFirst) + " exec " + WATER_DEMO_PATH +
                                     " --record-session " + session});
        ofSession onDisk;
        // Only this case waits for a session on disk, because its folder must vanish in the middle
        // of a recording. Under the size limit the demo may fail before a readable session
        // appears.
        if (std::string(failure.name) == "FolderGone") {
            ASSERT_TRUE(waitForSession(session, 0, onDisk)) << demo.standardError();
        }
        failure.afterFirstSecond();
        ASSERT_TRUE(demo.waitForEnd(60)) << failure.name << ": the demo ran on";
        ASSERT_TRUE(WIFEXITED(demo.waitStatus())) << failure.name;
        EXPECT_EQ(WEXITSTATUS(demo.waitStatus()), 1) << failure.name;
        const std::string errors = demo.standardError();
        EXPECT_NE(
            errors.find("waterDemo: the session: cannot write " + session + ": " + failure.says),
            std::string::npos)
            << failure.name << ": " << errors;
        // In the FolderGone case the folder is already gone, which remove_all does not treat as an
        // error.
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
