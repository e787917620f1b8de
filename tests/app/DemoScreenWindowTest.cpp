#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DemoInWindow.h"
#include "TestPictures.h"
#include "ofPictureFit.h"
#include "ofResample.h"

namespace {

constexpr int kPictureWidth = 200, kPictureHeight = 100;
// The private X server's screen.
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

struct ScreenCase {
    const char* name;
    std::vector<std::string> options;
    ofFitMode fit;
    int windowWidth, windowHeight;
};

const testPictures::TestPicture& picture() {
    static const testPictures::TestPicture made =
        testPictures::makePng(testPictures::PngLayout::Rgb, kPictureWidth, kPictureHeight);
    return made;
}

// The picture as a file named on the demo's command line, outside any data folder.
std::string pictureFile() {
    const std::string path =
        testing::TempDir() + "screen-picture-" + std::to_string(getpid()) + ".png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(picture().file.data()),
               static_cast<std::streamsize>(picture().file.size()));
    return path;
}

std::vector<std::string> commandLine(const ScreenCase& c) {
    std::vector<std::string> arguments{pictureFile()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    return arguments;
}

class DemoScreenTest : public DemoInWindow, public testing::WithParamInterface<ScreenCase> {
protected:
    DemoScreenTest()
        : DemoInWindow({}, commandLine(GetParam()), GetParam().windowWidth,
                       GetParam().windowHeight) {}
};

// The window as the demo should show it where the water is still: black, and the picture
// fitted on the CPU to its place.
std::vector<int> expectedScreen(const ScreenCase& c, const ofPictureLayout& layout) {
    const std::vector<unsigned char> fitted =
        ofResampleRgba(picture().pixels.rgba.data(), kPictureWidth, kPictureHeight,
                       {layout.sourceX, layout.sourceY, layout.sourceWidth, layout.sourceHeight},
                       layout.width, layout.height);
    std::vector<int> rgb(static_cast<size_t>(c.windowWidth) * c.windowHeight * 3, 0);
    for (int y = 0; y < layout.height && y + layout.y < c.windowHeight; ++y) {
        for (int x = 0; x < layout.width && x + layout.x < c.windowWidth; ++x) {
            const size_t from = (static_cast<size_t>(y) * layout.width + x) * 4;
            const size_t to =
                (static_cast<size_t>(y + layout.y) * c.windowWidth + x + layout.x) * 3;
            for (int ch = 0; ch < 3; ++ch) rgb[to + ch] = fitted[from + ch];
        }
    }
    return rgb;
}

// The help text lies above row 20 and the ripple from the origin, where the pointer has
// stayed, spreads about a pixel per frame: the window's lower right part stays still in
// the seconds the test runs. One step for the GPU's float-to-8-bit rounding.
int mismatchesInTheStillPart(const Screenshot& shot, const std::vector<int>& expected) {
    int mismatches = 0;
    for (int y = shot.height / 3; y < shot.height; ++y) {
        for (int x = shot.width / 3; x < shot.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * shot.width + x) * 3;
            const unsigned char* p = shot.at(x, y);
            bool same = true;
            for (int ch = 0; ch < 3; ++ch) same = same && std::abs(p[ch] - expected[i + ch]) <= 1;
            mismatches += !same;
        }
    }
    return mismatches;
}

TEST_P(DemoScreenTest, TheWindowHasItsSizeAndShowsThePictureFittedIntoIt) {
    const ScreenCase& c = GetParam();
    const ofPictureLayout layout =
        ofLayoutPicture(c.fit, kPictureWidth, kPictureHeight, c.windowWidth, c.windowHeight);
    const std::vector<int> expected = expectedScreen(c, layout);
    // The window system reports the window's new size to the demo a little after the
    // server has it, and the next update fits the picture to it: wait for that frame.
    int mismatches = -1;
    for (const auto deadline = deadlineIn(kStartSeconds);
         mismatches != 0 && std::chrono::steady_clock::now() < deadline; pause(0.1)) {
        const Screenshot shot = server->screenshot(window);
        ASSERT_EQ(shot.width, c.windowWidth);
        ASSERT_EQ(shot.height, c.windowHeight);
        mismatches = mismatchesInTheStillPart(shot, expected);
    }
    EXPECT_EQ(mismatches, 0);
}

const ScreenCase kScreens[] = {
    {"SizedWindowPictureTopLeft", {"--size", "500x300"}, ofFitMode::None, 500, 300},
    {"ContainedInASquareWindow",
     {"--size", "400x400", "--fit", "contain"},
     ofFitMode::Contain,
     400,
     400},
    {"CoverFullScreen",
     {"--fit", "cover", "--fullscreen"},
     ofFitMode::Cover,
     kScreenWidth,
     kScreenHeight},
};

INSTANTIATE_TEST_SUITE_P(Screens, DemoScreenTest, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
