/*
 * Runs the built waterRender program as a child process and compares the PNG it writes with the
 * same demo run inside the test on the headless window. The comparison has no tolerance, so both
 * sides must get the same picture, size, fit, frame count and pointer script. The last test looks
 * only at exit statuses.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BuiltPrograms.h"
#include "HeadlessGL.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "ofImageDecoder.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 8;

int runWaterRender(const std::string& arguments) {
    const int status =
        std::system((builtProgram("waterRender") + " " + arguments + " 2>/dev/null").c_str());
    // When the shell did not exit normally there is no exit code to read; -1 equals neither 0 nor
    // 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<unsigned char> decodedPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    ofDecodedImage image;
    std::string reason;
    // ASSERT_TRUE would need a void function, so a failed decode is recorded here and the function
    // still returns.
    EXPECT_TRUE(ofDecodeImage(bytes.data(), bytes.size(), path, {}, image, reason)) << reason;
    return image.rgba;
}

// The demo with these settings and the pointer at (150, 100) from frame 1, on the test's
// own headless window: the window after the last frame.
std::vector<unsigned char> demoWindowHere(const DemoSettings& settings) {
    ofAppHeadlessWindow& window = headlessWindow();
    resetKitState();
    window.clearRunSettings();
    // The size compared is not this one: the caller expects the 400 x 300 of its settings.
    ofSetupOpenGL(&window, 1024, 768, 0);
    window.setFixedTimeStep(1.0 / 60);
    window.setFrameCount(kFrames);
    for (int frame = 1; frame < kFrames; ++frame) window.addPointerMove(frame, 150, 100);
    std::vector<unsigned char> shown;
    // Frames count from 0, so the pixels are read once, at frame 7 of 8.
    window.setAfterDisplay([&](int frame) {
        if (frame == kFrames - 1) window.readPixels(shown);
    });
    ofRunApp(new testApp(settings));
    window.clearRunSettings();
    resetKitState();
    return shown;
}

class WaterRenderScreen : public testing::Test {
protected:
    void SetUp() override {
        // The picture is wider in shape than the 400 x 300 window, so the fits differ: contain
        // scales by 0.8 to 400 x 208, cover by 300/260 to about 577 x 300.
        data.write("picture.png",
                   testPictures::makePng(testPictures::PngLayout::Rgb, 500, 260).file);
    }
    // Must stay above folder, whose initializer reads it: members are initialized in declaration
    // order.
    const TemporaryDataFolder data{"render-screen"};
    // The folder without its closing slash.
    const std::string folder = data.path().substr(0, data.path().size() - 1);
};

TEST_F(WaterRenderScreen, PictureSizeAndFitGiveThePixelsTheDemoShows) {
    for (const char* fit : {"contain", "cover"}) {
        ASSERT_EQ(runWaterRender("--picture " + folder + "/picture.png --size 400x300 --fit " +
                                 fit + " --frames " + std::to_string(kFrames) +
                                 " --pointer 150,100@1 --out " + folder + "/out.png"),
                  0)
            << fit;
        DemoSettings settings;
        settings.picture = folder + "/picture.png";
        settings.width = 400;
        settings.height = 300;
        ASSERT_TRUE(ofParseFitMode(fit, settings.fit));
        const std::vector<unsigned char> expected = demoWindowHere(settings);
        ASSERT_EQ(expected.size(), 400u * 300u * 4u);
        // The same program on the same GL with the same clock and input.
        EXPECT_TRUE(decodedPng(folder + "/out.png") == expected) << fit;
    }
}

TEST_F(WaterRenderScreen, ADamagedSessionOrAPictureThatCannotLoadFails) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program opens it.
    std::ofstream(folder + "/damaged.session") << "kelvra-session 1\nupdates\n0 0,0 640x480\n";
    EXPECT_EQ(runWaterRender("--replay " + folder + "/damaged.session"), 2);
    EXPECT_EQ(runWaterRender("--replay " + folder + "/no-such.session"), 2);
    EXPECT_NE(runWaterRender("--picture " + folder + "/no-such.png --frames 2"), 0);
}

}  // namespace
