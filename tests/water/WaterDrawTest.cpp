#include <cmath>
#include <cstdlib>

#include "WaterTestSupport.h"
#include "ofMain.h"

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// Fills in the 8-bit RGB a window pixel should show; false where the window stays black.
using ExpectedPixel = std::function<bool(int x, int y, unsigned char rgb[3])>;

class WaterDrawTest : public WaterTest {
protected:
    void SetUp() override {
        WaterTest::SetUp();
        picture = writePicture("draw.png", kWidth, kHeight);
        water.loadBackground("draw.png");
        ASSERT_EQ(water.inputCount, 3);
        // Still water: input 2 is the picture itself.
        water.update();
    }

    unsigned char pictureChannel(int x, int y, int c) const {
        return picture.rgba[(static_cast<size_t>(y) * kWidth + x) * 4 + c];
    }

    // Compares the whole window: inside the drawn area each channel within `tolerance` of
    // the expectation, everywhere else black.
    void expectWindow(const ExpectedPixel& expected, int tolerance) const {
        const std::vector<unsigned char> window = readWindow();
        int mismatches = 0;
        std::string first;
        for (int y = 0; y < kWindowHeight; ++y) {
            for (int x = 0; x < kWindowWidth; ++x) {
                unsigned char rgb[3] = {0, 0, 0};
                expected(x, y, rgb);
                const unsigned char* got = &window[(static_cast<size_t>(y) * kWindowWidth + x) * 4];
                for (int c = 0; c < 3; ++c) {
                    if (std::abs(got[c] - rgb[c]) <= tolerance) continue;
                    if (mismatches++ == 0) {
                        first = "pixel " + std::to_string(x) + "," + std::to_string(y) +
                                " channel " + std::to_string(c) + ": " + std::to_string(got[c]) +
                                " instead of " + std::to_string(rgb[c]);
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << "first: " << first;
    }

    testPictures::RgbaPixels picture;
    ofxWater water;
};

TEST_F(WaterDrawTest, MinusOneStandsForTheOwnSize) {
    water.draw(10, 20, -1, -1);
    // A float texel c / 255 goes back to the 8-bit c exactly: the draw is texel for pixel.
    expectWindow(
        [&](int x, int y, unsigned char rgb[3]) {
            const int tx = x - 10, ty = y - 20;
            if (tx < 0 || ty < 0 || tx >= kWidth || ty >= kHeight) return false;
            for (int c = 0; c < 3; ++c) rgb[c] = pictureChannel(tx, ty, c);
            return true;
        },
        0);
}

TEST_F(WaterDrawTest, OtherSizesScaleThePicture) {
    water.draw(0, 0, 320, 240);
    const waterModel::RgbaImage shown = asImage(water.inputBuffers[2]);
    // Each window pixel samples the picture linearly between texel centres. The window
    // keeps 8 bits, and the GPU's filter weights are rounded its own way, so a result just
    // beside a half step may round to the neighbouring level: one level of slack.
    expectWindow(
        [&](int x, int y, unsigned char rgb[3]) {
            if (x >= 320 || y >= 240) return false;
            const waterModel::Rgba sample = waterModel::sampleBilinear(
                shown, (x + 0.5f) * kWidth / 320.f, (y + 0.5f) * kHeight / 240.f);
            for (int c = 0; c < 3; ++c) {
                rgb[c] = static_cast<unsigned char>(std::lround(sample[c] * 255.f));
            }
            return true;
        },
        1);
}

TEST_F(WaterDrawTest, OnlyExactlyMinusOneIsReplaced) {
    // A width of -2 is kept: the picture is drawn two pixels wide, mirrored, to the left of
    // x, which from x = 0 leaves the window untouched.
    water.draw(0, 0, -2, -1);
    expectWindow([](int, int, unsigned char*) { return false; }, 0);
    water.draw(12, 20, -2, -1);
    const std::vector<unsigned char> window = readWindow();
    auto lit = [&](int x, int y) {
        const unsigned char* p = &window[(static_cast<size_t>(y) * kWindowWidth + x) * 4];
        return p[0] != 0 || p[1] != 0 || p[2] != 0;
    };
    int litColumns = 0;
    for (int x = 0; x < 40; ++x) {
        bool columnLit = false;
        for (int y = 0; y < 60; ++y) {
            if (!lit(x, y)) continue;
            columnLit = true;
            EXPECT_TRUE(x == 10 || x == 11) << x << "," << y;
            EXPECT_TRUE(y >= 20 && y < 20 + kHeight) << x << "," << y;
        }
        litColumns += columnLit;
    }
    EXPECT_EQ(litColumns, 2);
}

}  // namespace
