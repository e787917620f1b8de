#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BuiltPrograms.h"
#include "HeadlessGL.h"
#include "PfmFile.h"
#include "ofImageDecoder.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

constexpr int kFrames = 12;
constexpr int kPointerX = 200, kPointerY = 150;
// The brush is 10 pixels across, and one update moves a disturbance at most one texel
// (the simulation reads only the four neighbours).
constexpr int kBrushRadius = 5;

std::string waterRender() {
    return builtProgram("waterRender");
}

int run(const std::string& arguments) {
    const int status = std::system((waterRender() + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the demo shows and holds after the same script, run here on the test's own
// headless window: the reference the recording must reproduce.
struct DemoResult {
    std::vector<unsigned char> window;
    std::vector<float> bounceMap;
    int width = 0, height = 0;
};

DemoResult runDemoHere(const DemoSettings& settings = {}) {
    ofAppHeadlessWindow& window = headlessWindow();
    resetKitState();
    window.clearRunSettings();
    ofSetupOpenGL(&window, 1024, 768, 0);
    window.setFixedTimeStep(1.0 / 60);
    window.setFrameCount(kFrames);
    for (int frame = 1; frame < kFrames; ++frame)
        window.addPointerMove(frame, kPointerX, kPointerY);
    auto* app = new testApp(settings);
    DemoResult result;
    window.setAfterDisplay([&](int frame) {
        if (frame != kFrames - 1) return;
        window.readPixels(result.window);
        result.bounceMap = readTexels(app->water.inputBuffers[1]);
        result.width = window.getWidth();
        result.height = window.getHeight();
    });
    ofRunApp(app);
    window.clearRunSettings();
    resetKitState();
    return result;
}

class WaterRenderRun : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = testing::TempDir() + "waterRender-" + std::to_string(getpid());
        mkdir(folder.c_str(), 0755);
        status = run("--frames " + std::to_string(kFrames) + " --pointer \"" +
                     std::to_string(kPointerX) + "," + std::to_string(kPointerY) + "@1\" --out " +
                     folder + "/window.png --bounce " + folder + "/bounce.pfm");
        demo = runDemoHere();
    }

    static float bounceAt(const PfmImage& pfm, int x, int y) {
        return pfm.rgb[(static_cast<size_t>(y) * pfm.width + x) * 3];
    }

    static std::string folder;
    static int status;
    static DemoResult demo;
};
std::string WaterRenderRun::folder;
int WaterRenderRun::status = -1;
DemoResult WaterRenderRun::demo;

TEST_F(WaterRenderRun, SucceedsAndWritesThePngOfTheWindowAsTheDemoShowsIt) {
    ASSERT_EQ(status, 0) << waterRender();
    const std::vector<unsigned char> png = fileBytes(folder + "/window.png");
    ofDecodedImage image;
    std::string reason;
    ASSERT_TRUE(ofDecodeImage(png.data(), png.size(), "window.png", {}, image, reason)) << reason;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    // The same program on the same GL with the same clock and input: nothing may differ.
    EXPECT_EQ(image.width, demo.width);
    EXPECT_TRUE(image.rgba == demo.window) << "the recorded window differs from the demo's";
}

TEST_F(WaterRenderRun, WritesTheBounceMapUprightAndBitForBit) {
    ASSERT_EQ(status, 0);
    PfmImage pfm;
    std::string reason;
    ASSERT_TRUE(readPfm(folder + "/bounce.pfm", pfm, reason)) << reason;
    ASSERT_EQ(pfm.width, demo.width);
    ASSERT_EQ(pfm.height, demo.height);
    size_t mismatches = 0;
    for (size_t i = 0; i < pfm.rgb.size(); ++i) {
        const float expected = demo.bounceMap[i / 3 * 4 + i % 3];
        if (pfm.rgb[i] != expected) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
}

// Painted under the pointer on every frame from 1 on, the field is disturbed at the
// pointer (read top row first, so a flipped file would put it at row 480 - 150), has a
// ring of waves around the brush, and is still beyond the distance a wave can travel.
TEST_F(WaterRenderRun, BounceMapHoldsTheBrushAndItsRingAndNothingFurther) {
    ASSERT_EQ(status, 0);
    PfmImage pfm;
    std::string reason;
    ASSERT_TRUE(readPfm(folder + "/bounce.pfm", pfm, reason)) << reason;
    EXPECT_NE(bounceAt(pfm, kPointerX, kPointerY), 0.f);
    EXPECT_EQ(bounceAt(pfm, kPointerX, pfm.height - 1 - kPointerY), 0.f);
    const int reach = kBrushRadius + kFrames + 1;
    for (int d = kBrushRadius + 2; d < reach - 3; ++d) {
        EXPECT_NE(bounceAt(pfm, kPointerX + d, kPointerY), 0.f) << "ring at distance " << d;
    }
    for (int d = reach; d < 3 * reach; ++d) {
        EXPECT_EQ(bounceAt(pfm, kPointerX + d, kPointerY), 0.f) << "beyond reach at " << d;
        EXPECT_EQ(bounceAt(pfm, kPointerX, kPointerY - d), 0.f) << "beyond reach at " << d;
    }
}

// With the ripples' field at half the picture's size, the recording is still the demo's
// window pixel for pixel, and its bounce map is the half-sized field bit for bit.
TEST_F(WaterRenderRun, AReducedResolutionIsTheDemosAtThatResolution) {
    const std::string png = folder + "/half.png", pfmFile = folder + "/half.pfm";
    ASSERT_EQ(run("--frames " + std::to_string(kFrames) + " --pointer \"" +
                  std::to_string(kPointerX) + "," + std::to_string(kPointerY) +
                  "@1\" --resolution 0.5 --out " + png + " --bounce " + pfmFile),
              0);
    DemoSettings settings;
    settings.resolution = ofxWaterResolution::scale(0.5f);
    const DemoResult half = runDemoHere(settings);
    PfmImage pfm;
    std::string reason;
    ASSERT_TRUE(readPfm(pfmFile, pfm, reason)) << reason;
    ASSERT_EQ(pfm.width, 320);
    ASSERT_EQ(pfm.height, 240);
    size_t mismatches = 0;
    for (size_t i = 0; i < pfm.rgb.size(); ++i) {
        if (pfm.rgb[i] != half.bounceMap[i / 3 * 4 + i % 3]) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
    // The brush lands at the pointer's place scaled to the field.
    EXPECT_NE(bounceAt(pfm, kPointerX / 2, kPointerY / 2), 0.f);
    const std::vector<unsigned char> bytes = fileBytes(png);
    ofDecodedImage image;
    ASSERT_TRUE(ofDecodeImage(bytes.data(), bytes.size(), "half.png", {}, image, reason)) << reason;
    EXPECT_TRUE(image.rgba == half.window) << "the recorded window differs from the demo's";
    EXPECT_FALSE(image.rgba == demo.window) << "a half-sized field looks like the full one";
}

TEST(WaterRenderCommandLine, BadOptionsExitWithStatusTwo) {
    EXPECT_EQ(run("--frames 0"), 2);
    EXPECT_EQ(run("--pointer 1,2"), 2);
    EXPECT_EQ(run("--no-such-option"), 2);
    EXPECT_EQ(run("--data /nonexistent-folder"), 2);
}

TEST(WaterRenderCommandLine, HelpListsTheOptions) {
    FILE* out = popen((waterRender() + " --help").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    EXPECT_EQ(pclose(out), 0);
    for (const char* option : {"--frames", "--data", "--pointer", "--key", "--out", "--every",
                               "--frames-dir", "--bounce", "--gif"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
}

// Scripts and people read these lines; new options add lines of their own around them.
TEST(WaterRenderCommandLine, HelpKeepsItsLongStandingLinesInTheirOrder) {
    FILE* out = popen((waterRender() + " --help").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    EXPECT_EQ(pclose(out), 0);
    size_t from = 0;
    for (const char* line :
         {"  --frames N            frames to display (default 120)\n",
          "  --data DIR            data folder holding fondo.jpg\n",
          "  --pointer \"x,y@f;...\" pointer keyframes in window pixels, interpolated and\n",
          "  --key \"f0-f1\"         a key held during frames f0 to f1 (repeatable)\n",
          "  --out FILE.png        the window after the last frame\n",
          "  --every K --frames-dir DIR   every K-th frame as DIR/frame-NNNNN.png\n",
          "  --bounce FILE.pfm     the bounce map after the last frame (float RGB)\n",
          "  --gif FILE.gif        an animated GIF of the run\n",
          "  --gif-every K         only every K-th frame into the GIF (default 1)\n",
          "  --gif-scale S         the GIF S times smaller than the window (default 1)\n",
          "  --help                this text\n"}) {
        const size_t at = text.find(line, from);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << text;
        from = at + std::strlen(line);
    }
}

}  // namespace
