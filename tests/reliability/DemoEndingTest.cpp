#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "XSession.h"

namespace {

// The demo's title is its frame rate, a plain decimal number.
const char* const kDemoTitle = "[0-9.e+-]+";
constexpr int kPictureWidth = 640, kPictureHeight = 480;
// Start-up compiles programs and loads the picture; sanitizer builds take several times
// longer than release ones, so the waits are generous and only end the test on a hang.
constexpr double kStartSeconds = 60;
constexpr double kEndSeconds = 30;

bool haveXvfb() {
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// The real demo in a window of its own X server. KELVRA_GL_DEBUG makes the kit log any GL
// error after each frame; MESA_DEBUG makes Mesa report, among others, any GL call made
// with no current context. A clean run and a clean end leave standard error empty.
class DemoEnding : public testing::Test {
protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps)";
        server = std::make_unique<PrivateXServer>();
        ASSERT_TRUE(server->ready()) << "Xvfb did not start";
        demo = std::make_unique<ChildProgram>(
            WATER_DEMO_PATH, std::vector<std::string>{"DISPLAY=" + server->name(),
                                                      "KELVRA_GL_DEBUG=1", "MESA_DEBUG=1"});
        window = server->waitForWindow(kDemoTitle, kStartSeconds);
        ASSERT_NE(window, 0u) << "no demo window; standard error:\n" << demo->standardError();
        ASSERT_TRUE(waitUntilFramesAreDisplayed());
        ASSERT_TRUE(server->waitForSize(window, kPictureWidth, kPictureHeight, kStartSeconds));
    }
    void TearDown() override {
        demo.reset();
        server.reset();
    }

    // The first frame applies setup()'s shape once more, and would undo a resize made
    // before it. The title is set by every update(): the start-up one shows 60, the next
    // one comes before the first frame and any later one after it.
    bool waitUntilFramesAreDisplayed() {
        std::set<std::string> estimates;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(int(kStartSeconds));
        while (estimates.size() < 2 && std::chrono::steady_clock::now() < deadline) {
            const std::string title = server->title(window);
            if (title != "60") estimates.insert(title);
            pause(0.01);
        }
        return estimates.size() >= 2;
    }

    void expectEndWithStatus(int exitStatus) {
        ASSERT_TRUE(demo->waitForEnd(kEndSeconds)) << "the demo did not end";
        const int status = demo->waitStatus();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), exitStatus);
        EXPECT_EQ(demo->standardError(), "");
    }

    void pressEscape() {
        ASSERT_TRUE(server->xdotool("windowfocus " + std::to_string(window) + " key Escape"));
    }

    std::unique_ptr<PrivateXServer> server;
    std::unique_ptr<ChildProgram> demo;
    XWindowId window = 0;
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
        ASSERT_TRUE(server->xdotool("windowunmap " + std::to_string(window)));
        pause(0.5);
    }
    void close() { server->requestClose(window); }
};

TEST_P(DemoEnds, WithoutACrashThroughTheExitPath) {
    GetParam().end(*this);
    expectEndWithStatus(GetParam().exitStatus);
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
            const bool inside = x < kPictureWidth && y < kPictureHeight;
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
    ASSERT_TRUE(server->xdotool("windowsize " + std::to_string(window) + " 900 700"));
    ASSERT_TRUE(server->waitForSize(window, 900, 700, kEndSeconds));
    pause(1.0);
    const Coverage larger = coverage(server->screenshot(window), 900, 700);
    EXPECT_GT(larger.litInsidePicture, kLitShare * kPictureWidth * kPictureHeight);
    EXPECT_EQ(larger.litOutsidePicture, 0u) << "the picture was scaled or moved";

    ASSERT_TRUE(server->xdotool("windowsize " + std::to_string(window) + " 320 240"));
    ASSERT_TRUE(server->waitForSize(window, 320, 240, kEndSeconds));
    pause(1.0);
    const Coverage smaller = coverage(server->screenshot(window), 320, 240);
    EXPECT_GT(smaller.litInsidePicture, kLitShare * 320 * 240);
    ASSERT_TRUE(demo->running());
    pressEscape();
    expectEndWithStatus(0);
}

TEST_F(DemoEnding, AnIconifiedWindowRunsOnAndShowsThePictureAgainWhenRestored) {
    ASSERT_TRUE(server->xdotool("windowunmap " + std::to_string(window)));
    pause(1.0);
    ASSERT_TRUE(demo->running());
    ASSERT_TRUE(server->xdotool("windowmap " + std::to_string(window)));
    pause(1.0);
    const Coverage restored = coverage(server->screenshot(window), kPictureWidth, kPictureHeight);
    EXPECT_GT(restored.litInsidePicture, kLitShare * kPictureWidth * kPictureHeight);
    pressEscape();
    expectEndWithStatus(0);
}

}  // namespace
