#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DemoRun.h"
#include "ofPictureFit.h"
#include "ofResample.h"

namespace {

// The window a fitted demo should show with the water still: black, and the picture
// resampled on the CPU to its place in the window.
std::vector<int> expectedFittedWindow(const std::vector<unsigned char>& picture, int width,
                                      int height, const ofPictureLayout& layout) {
    const std::vector<unsigned char> fitted =
        ofResampleRgba(picture.data(), width, height,
                       {layout.sourceX, layout.sourceY, layout.sourceWidth, layout.sourceHeight},
                       layout.width, layout.height);
    std::vector<int> rgb(kDemoWidth * kDemoHeight * 3, 0);
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            const size_t from = (static_cast<size_t>(y) * layout.width + x) * 4;
            const size_t to = (static_cast<size_t>(y + layout.y) * kDemoWidth + x + layout.x) * 3;
            for (int c = 0; c < 3; ++c) rgb[to + c] = fitted[from + c];
        }
    }
    return rgb;
}

struct FitCase {
    const char* name;
    ofFitMode mode;
    int width, height;
};

class FittedDemoTest : public DemoRunTest, public testing::WithParamInterface<FitCase> {};

TEST_P(FittedDemoTest, TheWaterHasThePicturesPlaceInTheWindowAndShowsItScaledThere) {
    const FitCase c = GetParam();
    const std::vector<unsigned char> picture = useDataFolderWithPicture(c.width, c.height);
    demoSettings.fit = c.mode;
    const int frames = 3;
    std::vector<unsigned char> shown;
    int waterWidth = 0, waterHeight = 0;
    run(frames, [&](int frame, testApp& app) {
        if (frame < frames - 1) return;
        shown = readWindow();
        waterWidth = static_cast<int>(app.water.width);
        waterHeight = static_cast<int>(app.water.height);
    });

    const ofPictureLayout layout =
        ofLayoutPicture(c.mode, c.width, c.height, kDemoWidth, kDemoHeight);
    EXPECT_EQ(waterWidth, layout.width);
    EXPECT_EQ(waterHeight, layout.height);
    std::vector<int> expected = expectedFittedWindow(picture, c.width, c.height, layout);
    paintWhite(expected, textCoverage(kPictureHelpText, 15, 15));
    // The pointer has not moved, so the brush stays at the window's origin: a ripple there
    // when the water covers it, nothing on a bar. Elsewhere the still water shows the
    // fitted picture itself, one step allowed for the GPU's float-to-8-bit rounding.
    const int mismatches =
        countMismatches(shown, expected, 1, [](int x, int y) { return x < 24 && y < 24; });
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FittedDemoTest,
    testing::Values(FitCase{"ContainWide", ofFitMode::Contain, 800, 200},
                    FitCase{"ContainTallAndSmall", ofFitMode::Contain, 150, 300},
                    FitCase{"CoverLargePhoto", ofFitMode::Cover, 1600, 1200},
                    FitCase{"CoverWide", ofFitMode::Cover, 1000, 300}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// A picture twice as tall as wide lies in the middle of the window, 240 pixels wide,
// with bars of 200 pixels on either side.
class ContainedDemoTest : public DemoRunTest {
protected:
    void SetUp() override {
        DemoRunTest::SetUp();
        useDataFolderWithPicture(300, 600);
        demoSettings.fit = ofFitMode::Contain;
    }
    static constexpr int kBar = 200;

    static bool isFlat(const std::vector<float>& texels) {
        for (size_t i = 0; i < texels.size(); i += 4) {
            if (texels[i] != 0 || texels[i + 1] != 0 || texels[i + 2] != 0) return false;
        }
        return true;
    }
};

TEST_F(ContainedDemoTest, APointerOnABarStartsNoRipple) {
    window().addPointerMove(1, kBar / 2, 240);
    std::vector<bool> flat;
    run(6,
        [&](int, testApp& app) { flat.push_back(isFlat(readTexels(app.water.inputBuffers[1]))); });
    EXPECT_EQ(flat, std::vector<bool>(6, true));
}

TEST_F(ContainedDemoTest, APointerOnThePicturePaintsTheWaterUnderIt) {
    const int windowX = 320, windowY = 240;
    window().addPointerMove(1, windowX, windowY);
    const int fieldX = windowX - kBar, fieldY = windowY;
    run(
        3, [](int, testApp&) {}, fieldX, fieldY, 8);

    ASSERT_FALSE(records.empty());
    const FieldPatch& painted = records.back().paintedAfter;
    EXPECT_FLOAT_EQ(painted.at(fieldX, fieldY).r, 125.f / 255);
    // The disc is 10 pixels across: 6 pixels off its centre the brush did not reach.
    EXPECT_NE(painted.at(fieldX + 6, fieldY).r, 125.f / 255);
}

// Texels of the bounce map that are not still, farther than `distance` from (cx, cy) and
// away from the ripple the brush started at the origin with before the pointer moved.
int movingTexelsBeyond(const std::vector<float>& texels, int width, int cx, int cy,
                       double distance) {
    int moving = 0;
    for (size_t i = 0; i < texels.size(); i += 4) {
        const int x = static_cast<int>(i / 4) % width, y = static_cast<int>(i / 4) / width;
        const bool far = std::hypot(x - cx, y - cy) > distance && std::hypot(x, y) > 20;
        if (far && texels[i] != 0) ++moving;
    }
    return moving;
}

TEST_F(DemoRunTest, AResizedWindowRefitsThePictureAndTheWaterRestartsFlat) {
    const std::vector<unsigned char> picture = useDataFolderWithPicture(400, 300);
    demoSettings.fit = ofFitMode::Cover;
    const int pointerX = 300, pointerY = 200, resizedAfter = 5;
    window().addPointerMove(1, pointerX, pointerY);
    std::vector<int> spreadBeforeResize, spreadAfterResize;
    std::vector<float> pictureInput;
    int waterWidth = 0, waterHeight = 0;
    run(resizedAfter + 2, [&](int frame, testApp& app) {
        const std::vector<float> field = readTexels(app.water.inputBuffers[1]);
        const int width = static_cast<int>(app.water.width);
        // Beyond the fresh disc and the first step's spread.
        const int spread = movingTexelsBeyond(field, width, pointerX, pointerY, 8);
        (frame <= resizedAfter ? spreadBeforeResize : spreadAfterResize).push_back(spread);
        if (frame == resizedAfter) window().setWindowShape(800, 500);
        if (frame == resizedAfter + 1) {
            pictureInput = readTexels(app.water.inputBuffers[0]);
            waterWidth = width;
            waterHeight = static_cast<int>(app.water.height);
        }
    });

    EXPECT_EQ(waterWidth, 800);
    EXPECT_EQ(waterHeight, 500);
    // The ripple had spread beyond the disc before the resize; right after it the water
    // holds only the disc painted on the refitted, flat water.
    EXPECT_GT(spreadBeforeResize.back(), 0);
    EXPECT_EQ(spreadAfterResize, std::vector<int>{0});

    // The picture input holds the picture fitted to the new window, converted to floats.
    const ofPictureLayout layout = ofLayoutPicture(ofFitMode::Cover, 400, 300, 800, 500);
    const std::vector<unsigned char> fitted = ofResampleRgba(
        picture.data(), 400, 300,
        {layout.sourceX, layout.sourceY, layout.sourceWidth, layout.sourceHeight}, 800, 500);
    ASSERT_EQ(pictureInput.size(), fitted.size());
    int mismatches = 0;
    for (size_t i = 0; i < fitted.size(); ++i) {
        mismatches += std::abs(pictureInput[i] * 255 - fitted[i]) > 0.01f;
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
