#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "RawGlWater.h"
#include "WaterModel.h"

namespace {

using waterModel::Rgba;
using waterModel::RgbaImage;
using waterModel::WaterModel;

struct RawGlSize {
    const char* name;
    int width, height;
};

void PrintTo(const RawGlSize& size, std::ostream* out) {
    *out << size.name;
}

// The bench's default sizes but its largest (3840x2160 draws the same tiles, only more of
// them, and would hold over 2 GB here), and sides that are not powers of two.
const RawGlSize kRawGlSizes[] = {
    {"W640x480", 640, 480},     {"W640x640", 640, 640}, {"W1280x720", 1280, 720},
    {"W1920x1080", 1920, 1080}, {"W641x479", 641, 479},
};

// Values with a different picture in every channel of neighbouring texels, all in (0, 1),
// and a field with raised texels in the middle, at both corners and on an edge.
std::vector<float> texels(int width, int height, Rgba (*texel)(int x, int y, int w, int h)) {
    std::vector<float> values;
    values.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba value = texel(x, y, width, height);
            values.insert(values.end(), value.begin(), value.end());
        }
    }
    return values;
}

Rgba pictureTexel(int x, int y, int, int) {
    return {0.1f + 0.8f * ((x * 7 + y * 3) % 17) / 16.f, 0.1f + 0.8f * ((x * 5 + y) % 11) / 10.f,
            0.1f + 0.8f * ((x + y * 9) % 13) / 12.f, 1.f};
}

Rgba raisedTexel(int x, int y, int w, int h) {
    const bool raised = (x == w / 2 && y == h / 2) || (x == 0 && y == 0) ||
                        (x == w - 1 && y == h - 1) || (x == w - 1 && y == h / 3);
    const float height = raised ? 1.f : 0.f;
    return {height, height, height, 1.f};
}

float largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    EXPECT_EQ(a.size(), b.size());
    float largest = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    }
    return largest;
}

class RawGlWaterTest : public testing::TestWithParam<RawGlSize> {};

// The baseline measures the effect's work only if it computes the effect's values: against
// the CPU model, which the effect's own tests hold it to, with the same bounds. The steps
// agree to the last bit on llvmpipe (one unit in the last place of the largest height is
// left for a GL that fuses an operation); the render is within 1e-6, two to eight units in
// the last place of its values, for the GPU's own rounding of filter weights.
TEST_P(RawGlWaterTest, ComputesTheEffectsValues) {
    const RawGlSize size = GetParam();
    RawGlWater water(size.width, size.height);
    ASSERT_TRUE(water.ready()) << water.failureReason();
    const std::vector<float> picture = texels(size.width, size.height, pictureTexel);
    const std::vector<float> field = texels(size.width, size.height, raisedTexel);
    water.write(RawGlWater::Texture::picture, picture);
    water.write(RawGlWater::Texture::current, field);
    WaterModel model(size.width, size.height);
    model.loadPicture(RgbaImage(size.width, size.height, picture));
    model.source() = RgbaImage(size.width, size.height, field);
    // Enough steps for the first one's roles and both orders after it.
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        water.update();
        model.update(0);
        float scale = 1.f;
        for (float v : model.bounce().pixels()) scale = std::max(scale, std::fabs(v));
        EXPECT_LE(
            largestDifference(water.read(RawGlWater::Texture::bounceMap), model.bounce().pixels()),
            scale * 1.2e-7f);
        EXPECT_LE(
            largestDifference(water.read(RawGlWater::Texture::current), model.source().pixels()),
            scale * 1.2e-7f);
        EXPECT_LE(
            largestDifference(water.read(RawGlWater::Texture::rendered), model.rendered().pixels()),
            1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RawGlWaterTest, testing::ValuesIn(kRawGlSizes),
                         [](const testing::TestParamInfo<RawGlSize>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
