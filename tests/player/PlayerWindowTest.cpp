#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "DemoRun.h"
#include "MessageOverlay.h"
#include "PlayerTestSupport.h"
#include "XSession.h"
#include "ofImageDecoder.h"

namespace {

// Start-up compiles programs; sanitizer builds take several times longer than release
// ones, so the waits are generous and only end the test on a hang.
constexpr double kWaitSeconds = 60;

// The real player in a GLUT window on an X server of the test's own, its program file in
// a scratch folder that the test edits while it runs.
class PlayerWindowTest : public testing::Test {
protected:
    void start(const std::string& programText) {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps)";
        server = std::make_unique<PrivateXServer>();
        ASSERT_TRUE(server->ready()) << "Xvfb did not start";
        const std::string program = folder.write("live.frag", programText);
        player = std::make_unique<ChildProgram>(
            EFFECT_PLAYER_PATH, std::vector<std::string>{"DISPLAY=" + server->name()},
            std::vector<std::string>{program});
        window = server->waitForWindow("live\\.frag - .* fps.*", kWaitSeconds);
        ASSERT_NE(window, 0u) << "no player window; standard error:\n" << player->standardError();
    }

    void TearDown() override {
        player.reset();
        server.reset();
    }

    // Polls the window until what it shows passes the check.
    bool waitUntil(const std::function<bool(const Screenshot&)>& check) const {
        return server->waitForScreenshot(window, check, kWaitSeconds);
    }

    bool waitForTitle(const std::function<bool(const std::string&)>& check) const {
        const auto deadline = deadlineIn(kWaitSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (check(server->title(window))) return true;
            pause(0.02);
        }
        return false;
    }

    void key(const std::string& name) {
        EXPECT_TRUE(server->xdotool("key --window " + std::to_string(window) + " " + name));
    }

    ScratchFolder folder;
    std::unique_ptr<PrivateXServer> server;
    std::unique_ptr<ChildProgram> player;
    XWindowId window = 0;
};

// Pixels of the screenshot, from row `top` down, that differ from the colour.
int pixelsNotOfColour(const Screenshot& shot, int red, int green, int blue, int top = 0) {
    int different = 0;
    for (int y = top; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const unsigned char* p = shot.at(x, y);
            different += p[0] != red || p[1] != green || p[2] != blue;
        }
    }
    return different;
}

// The pixels of the overlay's first line that are drawn in the overlay's colour.
int firstLinePixelsInOverlayColour(const Screenshot& shot, const std::string& line) {
    const std::vector<bool> covered =
        textCoverage(line, MessageOverlay::textX(), MessageOverlay::textY(0));
    int inColour = 0;
    for (int y = 0; y < shot.height && y < kDemoHeight; ++y) {
        for (int x = 0; x < shot.width && x < kDemoWidth; ++x) {
            if (!covered[static_cast<size_t>(y) * kDemoWidth + x]) continue;
            const unsigned char* p = shot.at(x, y);
            inColour += p[0] == MessageOverlay::kTextRed && p[1] == MessageOverlay::kTextGreen &&
                        p[2] == MessageOverlay::kTextBlue;
        }
    }
    return inColour;
}

int glyphPixels(const std::string& line) {
    int count = 0;
    for (const bool covered :
         textCoverage(line, MessageOverlay::textX(), MessageOverlay::textY(0))) {
        count += covered;
    }
    return count;
}

TEST_F(PlayerWindowTest, SavesShowInTheWindowAndABrokenOneShowsItsErrorsOverTheOldProgram) {
    start(solidProgram(1, 0, 0));
    if (IsSkipped() || HasFatalFailure()) return;
    const auto solid = [](int r, int g, int b) {
        return [=](const Screenshot& shot) { return pixelsNotOfColour(shot, r, g, b) == 0; };
    };
    EXPECT_TRUE(waitUntil(solid(255, 0, 0)));

    folder.write("live.frag", solidProgram(0, 1, 0));
    EXPECT_TRUE(waitUntil(solid(0, 255, 0)));

    folder.write("live.frag", "void main() {\n  gl_FragColor = vec4(1.0);\n  oops;\n}\n");
    const std::string firstLine = "live.frag: does not build; the previous program keeps running";
    EXPECT_TRUE(waitUntil([&](const Screenshot& shot) {
        // Below the panel (a heading and one error line) the old program still runs.
        return firstLinePixelsInOverlayColour(shot, firstLine) == glyphPixels(firstLine) &&
               pixelsNotOfColour(shot, 0, 255, 0, MessageOverlay::textY(2)) == 0;
    })) << player->standardError();
    EXPECT_NE(player->standardError().find("live.frag:3: error:"), std::string::npos)
        << player->standardError();

    folder.saveByRename("live.frag", solidProgram(0, 0, 1));
    EXPECT_TRUE(waitUntil(solid(0, 0, 255)));

    // The player may end, and its window go, between the key's press and its release;
    // xdotool then reports the release as failed, so the exit status is what counts.
    server->xdotool("key --window " + std::to_string(window) + " Escape");
    ASSERT_TRUE(player->waitForEnd(kWaitSeconds));
    ASSERT_TRUE(WIFEXITED(player->waitStatus()));
    EXPECT_EQ(WEXITSTATUS(player->waitStatus()), 0);
}

TEST_F(PlayerWindowTest, EveryFormatRunsInTheWindowAndSavesOfIncludedFilesShow) {
    folder.write("colour.glsl", "vec3 colour() { return vec3(1.0, 0.0, 0.0); }\n");
    start(
        "uniform vec2 u_resolution;\n#include \"colour.glsl\"\n"
        "void main() { gl_FragColor = vec4(colour(), 1.0); }\n");
    if (IsSkipped() || HasFatalFailure()) return;
    const auto solid = [](int r, int g, int b) {
        return [=](const Screenshot& shot) { return pixelsNotOfColour(shot, r, g, b) == 0; };
    };
    EXPECT_TRUE(waitUntil(solid(255, 0, 0))) << player->standardError();
    folder.saveByRename("colour.glsl", "vec3 colour() { return vec3(0.0, 1.0, 0.0); }\n");
    EXPECT_TRUE(waitUntil(solid(0, 255, 0))) << player->standardError();
    folder.saveByRename(
        "live.frag", "void mainImage(out vec4 c, in vec2 p) { c = vec4(0.0, 0.0, 1.0, 0.0); }\n");
    EXPECT_TRUE(waitUntil(solid(0, 0, 255))) << player->standardError();
    folder.saveByRename("live.frag",
                        "/*{\"ISFVSN\": \"2\", \"INPUTS\": [{\"NAME\": \"level\", \"TYPE\": "
                        "\"float\", \"DEFAULT\": 1.0}]}*/\n"
                        "void main() { gl_FragColor = vec4(level, level, 0.0, 1.0); }\n");
    EXPECT_TRUE(waitUntil(solid(255, 255, 0))) << player->standardError();
    server->xdotool("key --window " + std::to_string(window) + " Escape");
    ASSERT_TRUE(player->waitForEnd(kWaitSeconds));
    ASSERT_TRUE(WIFEXITED(player->waitStatus()));
    EXPECT_EQ(WEXITSTATUS(player->waitStatus()), 0);
}

// Red counts the frames since the last restart (one 255th a frame, so it wraps after 255);
// green shows the clock, a 255th per 0.1 s.
const char* const kCountingProgram =
    "uniform sampler2DRect backbuffer;\n"
    "uniform float time;\n"
    "void main() {\n"
    "  float frames = texture2DRect(backbuffer, gl_FragCoord.xy).r;\n"
    "  gl_FragColor = vec4(mod(frames * 255.0 + 1.0, 256.0) / 255.0, mod(time * 10.0, 256.0) / "
    "255.0, 0.0, 1.0);\n"
    "}\n";

TEST_F(PlayerWindowTest, SpacePausesTheClockAndTheFramesAndRRestartsThem) {
    start(kCountingProgram);
    if (IsSkipped() || HasFatalFailure()) return;
    // Far enough in that a restart shows as a drop of the count.
    EXPECT_TRUE(waitUntil([](const Screenshot& shot) { return shot.at(0, 0)[0] > 100; }));

    key("space");
    EXPECT_TRUE(waitForTitle(
        [](const std::string& title) { return title.find("(paused)") != std::string::npos; }));
    const Screenshot paused = server->screenshot(window);
    pause(0.5);
    const Screenshot later = server->screenshot(window);
    EXPECT_EQ(paused.rgb, later.rgb) << "the picture moved while paused";

    key("r");
    // A restart while paused shows the first frame: the count is back to 1, the clock to 0.
    EXPECT_TRUE(waitUntil(
        [](const Screenshot& shot) { return shot.at(0, 0)[0] == 1 && shot.at(0, 0)[1] == 0; }));

    key("space");
    EXPECT_TRUE(waitUntil([](const Screenshot& shot) { return shot.at(0, 0)[0] > 10; }));
    EXPECT_TRUE(waitForTitle(
        [](const std::string& title) { return title.find("(paused)") == std::string::npos; }));
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(PlayerWindowTest, SSavesNumberedPicturesBesideTheFileAndNeverReplacesOne) {
    folder.write("live-0001.png", "kept");
    start(solidProgram(0, 1, 0));
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_TRUE(
        waitUntil([](const Screenshot& shot) { return pixelsNotOfColour(shot, 0, 255, 0) == 0; }));
    key("s");
    key("s");
    const auto deadline = deadlineIn(kWaitSeconds);
    while (fileText(folder.path("live-0003.png")).empty() &&
           std::chrono::steady_clock::now() < deadline) {
        pause(0.02);
    }
    EXPECT_EQ(fileText(folder.path("live-0001.png")), "kept");
    for (const char* name : {"live-0002.png", "live-0003.png"}) {
        const std::string bytes = fileText(folder.path(name));
        ofDecodedImage saved;
        std::string reason;
        ASSERT_TRUE(ofDecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size(), name, ofDecodeLimits(), saved, reason))
            << name << ": " << reason;
        EXPECT_EQ(saved.width, kDemoWidth);
        EXPECT_EQ(saved.height, kDemoHeight);
        int notGreen = 0;
        for (size_t i = 0; i < saved.rgba.size(); i += 4) {
            notGreen += saved.rgba[i] != 0 || saved.rgba[i + 1] != 255 || saved.rgba[i + 2] != 0;
        }
        EXPECT_EQ(notGreen, 0) << name;
    }
}

}  // namespace
