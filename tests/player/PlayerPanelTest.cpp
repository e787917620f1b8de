#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "PlayerTestSupport.h"
#include "XSession.h"

namespace {

// Start-up compiles programs; sanitizer builds take several times longer than release
// ones, so the waits are generous and only end the test on a hang.
constexpr double kWaitSeconds = 60;

// Where the panel's widgets are: the panel sits at (10, 30), 300 wide, and ImGui's default
// style stacks rows of 19 pixels 4 apart below a 19-pixel title bar, sliders 195 wide with
// their labels to the right: here gain, flip, then pause, save frame, restart.
constexpr int kRowTop = 30 + 19 + 8;
constexpr int kRowStep = 23;
int rowCentre(int row) {
    return kRowTop + row * kRowStep + 9;
}
constexpr int kSliderLeft = 10 + 8, kSliderRight = 10 + 8 + 195;
// Right of the panel the window shows the program's output alone.
constexpr int kOutputLeft = 320;

// gain's comment gives it the range 0 to 10; red is gain / 10, green is flip.
const char* const kProgram =
    "uniform float gain; // 0.0 .. 10.0\n"
    "uniform bool flip;\n"
    "void main() { gl_FragColor = vec4(gain / 10.0, flip ? 1.0 : 0.0, 0.0, 1.0); }\n";
// The same parameters; blue shows that this program runs.
const char* const kRewritten =
    "uniform float gain; // 0.0 .. 10.0\n"
    "uniform bool flip;\n"
    "void main() { gl_FragColor = vec4(gain / 10.0, flip ? 1.0 : 0.0, 1.0, 1.0); }\n";

// Whether every pixel of the box is the colour.
bool boxIs(const Screenshot& shot, int left, int top, int right, int bottom, int red, int green,
           int blue) {
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const unsigned char* p = shot.at(x, y);
            if (p[0] != red || p[1] != green || p[2] != blue) return false;
        }
    }
    return true;
}

// The real player with --panel in a window of an X server of the test's own, driven with
// XTEST's pointer and keys.
class PlayerPanelTest : public testing::Test {
protected:
    void SetUp() override {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps)";
        server = std::make_unique<PrivateXServer>();
        ASSERT_TRUE(server->ready()) << "Xvfb did not start";
        const std::string program = folder.write("panel.frag", kProgram);
        player = std::make_unique<ChildProgram>(
            EFFECT_PLAYER_PATH, std::vector<std::string>{"DISPLAY=" + server->name()},
            std::vector<std::string>{program, "--panel"});
        window = server->waitForWindow("panel\\.frag - .* fps.*", kWaitSeconds);
        ASSERT_NE(window, 0u) << "no player window; standard error:\n" << player->standardError();
        ASSERT_TRUE(server->waitForSize(window, 640, 480, kWaitSeconds));
    }
    void TearDown() override {
        player.reset();
        server.reset();
    }

    bool waitUntil(const std::function<bool(const Screenshot&)>& check) const {
        return server->waitForScreenshot(window, check, kWaitSeconds);
    }
    // The output right of the panel, and the panel's place, as these colours.
    bool waitForOutput(int red, int green, int blue) const {
        return waitUntil([=](const Screenshot& shot) {
            return boxIs(shot, kOutputLeft, 0, 640, 480, red, green, blue);
        });
    }
    bool panelAreaIs(const Screenshot& shot, int red, int green, int blue) const {
        return boxIs(shot, 20, 40, 300, rowCentre(4), red, green, blue);
    }

    void xdotool(const std::string& command) { EXPECT_TRUE(server->xdotool(command)) << command; }
    void pointerTo(int x, int y) { EXPECT_TRUE(server->movePointer(window, x, y)); }
    void click(int x, int y) { EXPECT_TRUE(server->click(window, x, y)); }
    void key(const std::string& name) {
        xdotool("key --window " + std::to_string(window) + " " + name);
    }

    ScratchFolder folder;
    std::unique_ptr<PrivateXServer> server;
    std::unique_ptr<ChildProgram> player;
    XWindowId window = 0;
};

// Dragging gain's slider to its right end gives 10, the top of its comment's range, so red
// is 10 / 10 (without the range the slider's top would be 1, red 26); the checkbox sets
// flip. Tab hides the panel and shows it again; a rewrite of the file keeps both values.
TEST_F(PlayerPanelTest, WidgetsSetTheProgramsParametersWithinTheirRangesAcrossARewrite) {
    ASSERT_TRUE(waitForOutput(0, 0, 0)) << player->standardError();
    // The panel's widgets, not the black output, where the panel is.
    EXPECT_TRUE(waitUntil([this](const Screenshot& shot) { return !panelAreaIs(shot, 0, 0, 0); }));

    pointerTo(kSliderLeft + 20, rowCentre(0));
    xdotool("mousedown 1");
    pause(0.15);
    for (int x = kSliderLeft + 40; x <= kSliderRight + 40; x += 20) pointerTo(x, rowCentre(0));
    xdotool("mouseup 1");
    EXPECT_TRUE(waitForOutput(255, 0, 0)) << player->standardError();

    click(kSliderLeft + 9, rowCentre(1));
    pointerTo(500, 400);
    EXPECT_TRUE(waitForOutput(255, 255, 0)) << player->standardError();

    key("Tab");
    EXPECT_TRUE(
        waitUntil([this](const Screenshot& shot) { return panelAreaIs(shot, 255, 255, 0); }));
    key("Tab");
    EXPECT_TRUE(
        waitUntil([this](const Screenshot& shot) { return !panelAreaIs(shot, 255, 255, 0); }));

    folder.write("panel.frag", kRewritten);
    EXPECT_TRUE(waitForOutput(255, 255, 255)) << player->standardError();

    // The pause button, after the parameters.
    click(kSliderLeft + 15, rowCentre(2));
    const auto deadline = deadlineIn(kWaitSeconds);
    while (server->title(window).find("(paused)") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        pause(0.02);
    }
    EXPECT_NE(server->title(window).find("(paused)"), std::string::npos) << server->title(window);

    server->xdotool("key --window " + std::to_string(window) + " Escape");
    ASSERT_TRUE(player->waitForEnd(kWaitSeconds));
    ASSERT_TRUE(WIFEXITED(player->waitStatus()));
    EXPECT_EQ(WEXITSTATUS(player->waitStatus()), 0) << player->standardError();
    EXPECT_EQ(player->standardError().find("ignored"), std::string::npos)
        << player->standardError();
}

}  // namespace
