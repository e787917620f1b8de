#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "DemoInWindow.h"

namespace {

// KELVRA_GL_DEBUG makes the kit log any GL error after each frame; MESA_DEBUG makes Mesa
// report, among others, any GL call made with no current context. A clean run and a clean
// end leave standard error empty.
class DemoEnding : public DemoInWindow {
protected:
    DemoEnding() : DemoInWindow({"KELVRA_GL_DEBUG=1", "MESA_DEBUG=1"}) {}

    void expectCleanEndWithStatus(int exitStatus) {
        expectEndWithStatus(exitStatus);
        EXPECT_EQ(demo->standardError(), "");
    }

    void pressEscape() {
        ASSERT_TRUE(server->xdotool("windowfocus " + windowId() + " key Escape"));
    }
};

struct EndingCase {
    const char* label;
    std::function<void(DemoEnding&)> end;
    int exitStatus;
};

std::ostream& operator<<(std::ostream& out, const EndingCase& c) {
    return out << c.label;
}

class DemoEnds : public DemoEnding, public testing::WithParamInterface<EndingCase> {
public:
    void sendSignal(int signal) { ASSERT_EQ(kill(demo->pid(), signal), 0); }
    void iconify() {
        // Without a window manager nobody acts on an iconify request; unmapping the window
        // is what the window manager would do, and all the program sees of it.
        ASSERT_TRUE(server->xdotool("windowunmap " + windowId()));
        pause(0.5);
    }
    void close() { server->requestClose(window); }
};

TEST_P(DemoEnds, WithoutACrashThroughTheExitPath) {
    GetParam().end(*this);
    expectCleanEndWithStatus(GetParam().exitStatus);
}

// A signal ends the program with the shell's code for it, 128 + its number, so whoever
// started it can tell it was stopped rather than finished. (Closing an open window is
// among the demo's own window tests.)
INSTANTIATE_TEST_SUITE_P(
    Endings, DemoEnds,
    testing::Values(EndingCase{"Sigterm",
                               [](DemoEnding& t) { static_cast<DemoEnds&>(t).sendSignal(SIGTERM); },
                               128 + SIGTERM},
                    EndingCase{"Sigint",
                               [](DemoEnding& t) { static_cast<DemoEnds&>(t).sendSignal(SIGINT); },
                               128 + SIGINT},
                    EndingCase{"SigtermWhileIconified",
                               [](DemoEnding& t) {
                                   auto& ends = static_cast<DemoEnds&>(t);
                                   ends.iconify();
                                   ends.sendSignal(SIGTERM);
                               },
                               128 + SIGTERM},
                    EndingCase{"CloseButtonWhileIconified",
                               [](DemoEnding& t) {
                                   auto& ends = static_cast<DemoEnds&>(t);
                                   ends.iconify();
                                   ends.close();
                               },
                               0}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.label); });

struct Coverage {
    size_t litInsidePicture = 0;
    size_t litOutsidePicture = 0;
};

// A pixel counts as lit when any channel is above the JPEG noise floor of a dark tile.
Coverage coverage(const std::vector<unsigned char>& rgb, int width, int height) {
    Coverage c;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            const bool lit = p[0] > 8 || p[1] > 8 || p[2] > 8;
            const bool inside = x < kDemoWidth && y < kDemoHeight;
            (inside ? c.litInsidePicture : c.litOutsidePicture) += lit;
        }
    }
    return c;
}

// The pool-floor picture is light nearly everywhere; ripples and the help text only
// shade it. Nine tenths leaves room for both while a missing or moved picture (which
// would leave most of the 640 x 480 corner black) still fails.
constexpr double kLitShare = 0.9;

TEST_F(DemoEnding, AResizedWindowKeepsThePictureAtItsSizeInTheTopLeftCornerAndRunsOn) {
    ASSERT_TRUE(server->xdotool("windowsize " + windowId() + " 900 700"));
    ASSERT_TRUE(server->waitForSize(window, 900, 700, kEndSeconds));
    pause(1.0);
    const Coverage larger = coverage(server->screenshot(window).rgb, 900, 700);
    EXPECT_GT(larger.litInsidePicture, kLitShare * kDemoWidth * kDemoHeight);
    EXPECT_EQ(larger.litOutsidePicture, 0u) << "the picture was scaled or moved";

    ASSERT_TRUE(server->xdotool("windowsize " + windowId() + " 320 240"));
    ASSERT_TRUE(server->waitForSize(window, 320, 240, kEndSeconds));
    pause(1.0);
    const Coverage smaller = coverage(server->screenshot(window).rgb, 320, 240);
    EXPECT_GT(smaller.litInsidePicture, kLitShare * 320 * 240);
    ASSERT_TRUE(demo->running());
    pressEscape();
    expectCleanEndWithStatus(0);
}

TEST_F(DemoEnding, AnIconifiedWindowRunsOnAndShowsThePictureAgainWhenRestored) {
    ASSERT_TRUE(server->xdotool("windowunmap " + windowId()));
    pause(1.0);
    ASSERT_TRUE(demo->running());
    ASSERT_TRUE(server->xdotool("windowmap " + windowId()));
    pause(1.0);
    const Coverage restored = coverage(server->screenshot(window).rgb, kDemoWidth, kDemoHeight);
    EXPECT_GT(restored.litInsidePicture, kLitShare * kDemoWidth * kDemoHeight);
    pressEscape();
    expectCleanEndWithStatus(0);
}

// Another program (or a window manager gone wrong) destroys the window: the demo has
// nothing left to draw into and must end rather than run on without a window.
TEST_F(DemoEnding, AWindowDestroyedByAnotherProgramEndsItWithOneLineAndStatus1) {
    ASSERT_TRUE(server->xdotool("windowclose " + windowId()));
    expectEndWithStatus(1);
    EXPECT_EQ(demo->standardError(), "[ fatal ] the window was destroyed by another program\n");
}

TEST_F(DemoEnding, ALostXServerEndsItWithOneLineAndStatus1) {
    const std::string display = server->name();
    server.reset();
    expectEndWithStatus(1);
    EXPECT_EQ(demo->standardError(),
              "[ fatal ] the connection to the X server " + display + " was lost\n");
}

}  // namespace
