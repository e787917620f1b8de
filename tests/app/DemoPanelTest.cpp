#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DemoInWindow.h"

namespace {

std::string sessionPath() {
    return testing::TempDir() + "demo-panel-" + std::to_string(getpid()) + ".session";
}

// Where the panel's widgets are in the window: the panel sits at (10, 30), 300 wide, and
// ImGui's default style stacks rows of 19 pixels 4 apart below a 19-pixel title bar, the
// labels right of 195-pixel-wide sliders: brushRadius, brushGrey, damping, rainRate,
// paused, restart, the frame rate.
constexpr int kRowTop = 30 + 19 + 8;
constexpr int kRowStep = 23;
int rowCentre(int row) {
    return kRowTop + row * kRowStep + 9;
}
constexpr int kSliderLeft = 10 + 8, kSliderRight = 10 + 8 + 195;

// The demo with its panel, recording a session, in a window of its own X server.
class DemoPanelTest : public DemoInWindow {
protected:
    DemoPanelTest() : DemoInWindow({}, {"--panel", "--record-session", sessionPath()}) {}
    void TearDown() override {
        DemoInWindow::TearDown();
        std::remove(sessionPath().c_str());
    }

    void xdotool(const std::string& command) { EXPECT_TRUE(server->xdotool(command)) << command; }
    void pointerTo(int x, int y) { EXPECT_TRUE(server->movePointer(window, x, y)); }
    void click(int x, int y) { EXPECT_TRUE(server->click(window, x, y)); }
    // The mean of a box's red, green and blue.
    double brightness(const Screenshot& shot, int left, int top, int right, int bottom) {
        double sum = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                for (int c = 0; c < 3; ++c) sum += shot.at(x, y)[c];
        return sum / ((right - left) * (bottom - top) * 3.0);
    }
    int changedPixels(const Screenshot& a, const Screenshot& b, int left, int top, int right,
                      int bottom) {
        int changed = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                changed += a.at(x, y)[0] != b.at(x, y)[0] || a.at(x, y)[1] != b.at(x, y)[1] ||
                           a.at(x, y)[2] != b.at(x, y)[2];
        return changed;
    }
};

// Clicking and dragging the panel changes the water: the pause checkbox stops the ripples
// (two screenshots apart in time are the same outside the panel), the damping slider
// dragged to its right end sets damping 1; both go into the session as the water's events.
TEST_F(DemoPanelTest, ClicksAndDragsOnThePanelChangeTheWaterAndAreRecorded) {
    const Screenshot first = server->screenshot(window);
    // The panel's dark background lies over the picture (bright tiles there) right of the
    // frame rate's line, its last.
    EXPECT_LT(brightness(first, 160, rowCentre(6) - 5, 300, rowCentre(6) + 5), 40.0);
    EXPECT_GT(brightness(first, 160, rowCentre(6) + 20, 300, rowCentre(6) + 30), 80.0);

    // Dragging the damping slider (row 2) to its right end.
    pointerTo(kSliderLeft + 100, rowCentre(2));
    xdotool("mousedown 1");
    pause(0.15);
    for (int x = kSliderLeft + 100; x <= kSliderRight + 40; x += 20) pointerTo(x, rowCentre(2));
    xdotool("mouseup 1");
    pause(0.2);

    // The ripples from the brush under the pointer move until the checkbox (row 4) pauses.
    pointerTo(400, 300);
    pause(0.3);
    const Screenshot moving = server->screenshot(window);
    pause(0.3);
    EXPECT_GT(changedPixels(moving, server->screenshot(window), 320, 200, 640, 480), 0);
    click(kSliderLeft + 9, rowCentre(4));
    pointerTo(400, 300);
    pause(0.3);
    const Screenshot still = server->screenshot(window);
    pause(0.3);
    EXPECT_EQ(changedPixels(still, server->screenshot(window), 320, 200, 640, 480), 0);

    server->xdotool("key --window " + windowId() + " Escape");
    expectEndWithStatus(0);
    std::ifstream in(sessionPath());
    const std::string session{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(session.find("event param damping 1\n"), std::string::npos) << session;
    EXPECT_NE(session.find("event param paused 1\n"), std::string::npos) << session;
}

}  // namespace
