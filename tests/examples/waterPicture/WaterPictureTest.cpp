#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExampleRun.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "ofApp.h"

namespace {

constexpr int kPictureWidth = 160, kPictureHeight = 120;
constexpr int kPointerX = 80, kPointerY = 60;
constexpr int kFrames = 12;
// The brush's radius, and how far the water can carry a disturbance: the simulation reads
// one texel around each texel per update, and the render's offsets look one texel further.
constexpr int kBrushRadius = 4;
constexpr int kReachPerFrame = 1;
constexpr int kRenderReach = 1;

class WaterPictureTest : public ExampleRunTest {
protected:
    void SetUp() override {
        ExampleRunTest::SetUp();
        picture =
            testPictures::makePng(testPictures::PngLayout::Rgb, kPictureWidth, kPictureHeight);
        path = folder.write("picture.png", picture.file);
    }

    // Pixels whose colour is not the picture's, where `judged` says they count.
    template <typename Judged>
    int pixelsChanged(const std::vector<unsigned char>& shown, Judged judged) const {
        int changed = 0;
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) {
                if (!judged(x, y)) continue;
                const size_t i = (static_cast<size_t>(y) * kPictureWidth + x) * 4;
                for (int c = 0; c < 3; ++c) {
                    if (shown[i + c] != picture.pixels.rgba[i + c]) {
                        ++changed;
                        break;
                    }
                }
            }
        }
        return changed;
    }

    TemporaryDataFolder folder{"waterPicture"};
    testPictures::TestPicture picture;
    std::string path;
};

// Untouched water is flat and shows the picture exactly: its 8-bit levels pass through the
// float framebuffers unchanged and are fetched at texel centres without offset.
TEST_F(WaterPictureTest, UntouchedWaterShowsThePictureExactly) {
    run(new ofApp(path), kFrames, [&](int frame, const std::vector<unsigned char>& shown) {
        ASSERT_EQ(shown.size(), picture.pixels.rgba.size());
        EXPECT_EQ(pixelsChanged(shown, [](int, int) { return true; }), 0) << "frame " << frame;
    });
}

TEST_F(WaterPictureTest, RipplesSpreadFromThePointerAndNoFurther) {
    window().addPointerMove(1, kPointerX, kPointerY);
    std::vector<unsigned char> shown;
    run(new ofApp(path), kFrames,
        [&](int, const std::vector<unsigned char>& pixels) { shown = pixels; });
    ASSERT_EQ(shown.size(), picture.pixels.rgba.size());
    const int reach = kBrushRadius + kFrames * kReachPerFrame + kRenderReach + 1;
    auto distance = [](int x, int y) { return std::hypot(x - kPointerX, y - kPointerY); };
    EXPECT_EQ(pixelsChanged(shown, [&](int x, int y) { return distance(x, y) > reach; }), 0);
    EXPECT_GT(pixelsChanged(shown, [&](int x, int y) { return distance(x, y) <= kBrushRadius; }),
              kBrushRadius * kBrushRadius);
}

}  // namespace
