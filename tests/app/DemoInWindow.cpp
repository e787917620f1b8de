#include "DemoInWindow.h"

#include <sys/wait.h>

#include <set>
#include <utility>

namespace {

// The demo's title is its frame rate, a plain decimal number; GLUT sets no _NET_WM_PID
// to look the window up by.
const char* const kDemoTitle = "[0-9.e+-]+";

}  // namespace

std::pair<int, int> whiteTextPixels(const Screenshot& shot, const std::string& text) {
    const std::vector<bool> covered = textCoverage(text, 15, 15);
    int white = 0, total = 0;
    for (int y = 0; y < kDemoHeight; ++y) {
        for (int x = 0; x < kDemoWidth; ++x) {
            if (!covered[static_cast<size_t>(y) * kDemoWidth + x]) continue;
            const unsigned char* p = shot.at(x, y);
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
            ++total;
        }
    }
    return {white, total};
}

bool looksLikeTheBounceMap(const Screenshot& shot) {
    if (shot.width != kDemoWidth || shot.height != kDemoHeight) return false;
    int dark = 0;
    for (int y = 20; y < kDemoHeight; ++y) {
        for (int x = 0; x < kDemoWidth; ++x) {
            const unsigned char* p = shot.at(x, y);
            dark += p[0] < 16 && p[1] < 16 && p[2] < 16;
        }
    }
    return dark > kDemoWidth * (kDemoHeight - 20) * 9 / 10;
}

DemoInWindow::DemoInWindow(std::vector<std::string> environment, std::vector<std::string> arguments,
                           int width, int height)
    : environment_(std::move(environment)),
      arguments_(std::move(arguments)),
      expectedWidth_(width),
      expectedHeight_(height) {}

void DemoInWindow::SetUp() {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps)";
    server = std::make_unique<PrivateXServer>();
    ASSERT_TRUE(server->ready()) << "Xvfb did not start";
    environment_.push_back("DISPLAY=" + server->name());
    demo = std::make_unique<ChildProgram>(WATER_DEMO_PATH, environment_, arguments_);
    window = server->waitForWindow(kDemoTitle, kStartSeconds);
    ASSERT_NE(window, 0u) << "no demo window; standard error:\n" << demo->standardError();
    ASSERT_TRUE(waitUntilFramesAreDisplayed());
    ASSERT_TRUE(server->waitForSize(window, expectedWidth_, expectedHeight_, kStartSeconds));
}

void DemoInWindow::TearDown() {
    demo.reset();
    server.reset();
}

// The first frame applies setup()'s shape once more, and would undo a resize made before
// it. The title is set by every update(): the start-up one shows 60, the next one comes
// before the first frame and any later one after it.
bool DemoInWindow::waitUntilFramesAreDisplayed() {
    std::set<std::string> estimates;
    const auto deadline = deadlineIn(kStartSeconds);
    while (estimates.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        const std::string title = server->title(window);
        if (title != "60") estimates.insert(title);
        pause(0.01);
    }
    return estimates.size() >= 2;
}

void DemoInWindow::expectEndWithStatus(int exitStatus) {
    ASSERT_TRUE(demo->waitForEnd(kEndSeconds)) << "the demo did not end";
    const int status = demo->waitStatus();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), exitStatus);
}
