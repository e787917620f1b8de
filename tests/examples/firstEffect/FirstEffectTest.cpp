#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExampleRun.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "WaterModel.h"
#include "ofApp.h"

namespace {

// The window the example opens; a photo of the same size is fitted without scaling.
constexpr int kWindowWidth = 800, kWindowHeight = 600;
constexpr int kPointerX = 300, kPointerY = 250;
// The lens's constants, as its program states them.
constexpr float kLensRadius = 90.f, kLensStrength = 0.6f;
// The GPU filters the 8-bit photo with weights of limited precision (llvmpipe keeps 8 bits
// of the fraction) and rounds the result to 8 bits; between two neighbours that differ by
// up to 255 that leaves at most a level or two from the CPU's exact bilinear blend.
constexpr int kLevelTolerance = 2;

// Where the lens's program samples the photo for the texel centre (x, y).
void lensSource(float x, float y, float& u, float& v) {
    const float awayX = x - kPointerX, awayY = y - kPointerY;
    const float pull = kLensStrength * std::exp(-(awayX * awayX + awayY * awayY) /
                                                (2.f * kLensRadius * kLensRadius));
    u = kPointerX + awayX * (1.f - pull);
    v = kPointerY + awayY * (1.f - pull);
}

class FirstEffectTest : public ExampleRunTest {};

TEST_F(FirstEffectTest, ThePhotoShowsThroughALensAtThePointer) {
    TemporaryDataFolder folder("firstEffect");
    const testPictures::TestPicture photo =
        testPictures::makePng(testPictures::PngLayout::Rgb, kWindowWidth, kWindowHeight);
    const std::string path = folder.write("photo.png", photo.file);
    std::vector<float> photoTexels(photo.pixels.rgba.begin(), photo.pixels.rgba.end());
    for (float& level : photoTexels) level /= 255.f;
    const waterModel::RgbaImage photoImage(kWindowWidth, kWindowHeight, photoTexels);

    window().addPointerMove(1, kPointerX, kPointerY);
    std::vector<unsigned char> shown;
    run(new ofApp(path), 4, [&](int, const std::vector<unsigned char>& pixels) { shown = pixels; });
    ASSERT_EQ(shown.size(), photo.pixels.rgba.size());

    int wrong = 0, moved = 0;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            float u, v;
            lensSource(x + 0.5f, y + 0.5f, u, v);
            const waterModel::Rgba expected = waterModel::sampleBilinear(photoImage, u, v);
            const size_t i = (static_cast<size_t>(y) * kWindowWidth + x) * 4;
            bool differs = false;
            for (int c = 0; c < 3; ++c) {
                const int level = static_cast<int>(std::lround(expected[c] * 255.f));
                differs = differs || std::abs(shown[i + c] - level) > kLevelTolerance;
            }
            wrong += differs;
            moved += shown[i] != photo.pixels.rgba[i];
        }
    }
    EXPECT_EQ(wrong, 0);
    // The lens really bends the photo, or the comparison above proves nothing about it.
    EXPECT_GT(moved, 10000);
}

}  // namespace
