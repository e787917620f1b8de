#include <algorithm>
#include <cmath>

#include "WaterTestSupport.h"
#include "ofMain.h"

namespace {

using waterModel::Rgba;
using waterModel::RgbaImage;

class WaterRenderTest : public LoadedWaterTest {
protected:
    // Makes the next update's bounce map exactly `bounce`: with damping 1 and a flat
    // current field, the step gives 0 / 2 - previous, so the previous field is its negative.
    void updateWithBounceMap(const std::vector<float>& bounce) {
        water.damping = 1.f;
        std::vector<float> previous = bounce;
        for (size_t i = 0; i < previous.size(); i += 4) {
            for (size_t c = 0; c < 3; ++c) previous[i + c] = -previous[i + c];
        }
        writeTexels(water.getCurrentField(),
                    makeField(kWidth, kHeight, [](int, int) { return 0.f; }));
        writeTexels(water.getPreviousField(), previous);
        water.update();
        ASSERT_EQ(readTexels(water.inputBuffers[1]), bounce);
    }
};

TEST_F(WaterRenderTest, FlatWaterStaysFlatAndShowsThePicturePixelForPixel) {
    for (int step = 0; step < 3; ++step) water.update();
    const std::vector<float> flat = makeField(kWidth, kHeight, [](int, int) { return 0.f; });
    EXPECT_EQ(readTexels(water.inputBuffers[1]), flat);
    EXPECT_EQ(readTexels(water.bufferPair.buffers[0]), flat);
    EXPECT_EQ(readTexels(water.bufferPair.buffers[1]), flat);
    EXPECT_EQ(readTexels(water.inputBuffers[2]), readTexels(water.inputBuffers[0]));
}

// Where the rendered texel's picture comes from, and what the shading adds to it, for a
// bounce map whose red slopes are the same at every texel away from the border.
struct RefractionCase {
    const char* name;
    TexelFunction bounce;
    int shiftX;
    int shiftY;
    float shading;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RefractionCase& c, std::ostream* out) {
    *out << c.name;
}

const RefractionCase kRefractionCases[] = {
    // Left higher than right by 3: fetched 3 texels to the right, 3 brighter.
    {"LeftHigherShiftsRightAndBrightens",
     [](int x, int) {
         return Rgba{-1.5f * x, 0.f, 0.f, 1.f};
     },
     3, 0, 3.f},
    {"RightHigherShiftsLeftAndDarkens",
     [](int x, int) {
         return Rgba{x * 1.f, 0.f, 0.f, 1.f};
     },
     -2, 0, -2.f},
    // Row y - 1 higher than row y + 1 by 4: fetched 4 rows further on, no shading.
    {"VerticalSlopeShiftsWithoutShading",
     [](int, int y) {
         return Rgba{-2.f * y, 0.f, 0.f, 1.f};
     },
     0, 4, 0.f},
    {"GreenAndBlueSlopesChangeNothing",
     [](int x, int y) {
         return Rgba{0.f, 5.f * x, -7.f * y * y, 1.f};
     },
     0, 0, 0.f},
};

class RefractionTest : public WaterRenderTest,
                       public testing::WithParamInterface<RefractionCase> {};

TEST_P(RefractionTest, FetchesThePictureDisplacedBySlopesAndShadesIt) {
    const RefractionCase& refraction = GetParam();
    const std::vector<float> picture = makeOpaquePicture(kWidth, kHeight);
    writeTexels(water.inputBuffers[0], picture);
    updateWithBounceMap(makeTexels(kWidth, kHeight, refraction.bounce));
    const std::vector<float> rendered = readTexels(water.inputBuffers[2]);
    // Away from the border the slopes are whole numbers, so the fetch lands on a texel
    // centre and the result is that texel plus the shading, one rounding as here.
    for (int y = 1; y < kHeight - 1; ++y) {
        for (int x = 1; x < kWidth - 1; ++x) {
            const int fromX = std::clamp(x + refraction.shiftX, 0, kWidth - 1);
            const int fromY = std::clamp(y + refraction.shiftY, 0, kHeight - 1);
            const Texel source = texelAt(picture, kWidth, fromX, fromY);
            const Texel got = texelAt(rendered, kWidth, x, y);
            EXPECT_FLOAT_EQ(got.r, source.r + refraction.shading) << x << "," << y;
            EXPECT_FLOAT_EQ(got.g, source.g + refraction.shading) << x << "," << y;
            EXPECT_FLOAT_EQ(got.b, source.b + refraction.shading) << x << "," << y;
            EXPECT_EQ(got.a, 1.f) << x << "," << y;
        }
    }
    // The border rows and columns read themselves as neighbours and fetch between texel
    // centres; the model covers them, within the bound of the displaced-fetch comparison.
    waterModel::WaterModel model(kWidth, kHeight);
    model.picture() = RgbaImage(kWidth, kHeight, picture);
    model.bounce() = asImage(water.inputBuffers[1]);
    model.render();
    EXPECT_LE(largestDifference(rendered, model.rendered().pixels()), kDisplacedFetchBound);
}

INSTANTIATE_TEST_SUITE_P(Slopes, RefractionTest, testing::ValuesIn(kRefractionCases),
                         [](const testing::TestParamInfo<RefractionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WaterRenderTest, AlphaIsThePicturesAlphaAtTheDisplacedPoint) {
    // Without blending, input 2 keeps the program's output as it is, alpha included.
    ofDisableAlphaBlending();
    const std::vector<float> picture = makeTexels(kWidth, kHeight, [](int x, int y) {
        return Rgba{0.5f, 0.5f, 0.5f, 0.2f + 0.02f * x + 0.001f * y};
    });
    writeTexels(water.inputBuffers[0], picture);
    updateWithBounceMap(makeTexels(kWidth, kHeight, [](int x, int) {
        return Rgba{-1.5f * x, 0.f, 0.f, 1.f};
    }));
    const std::vector<float> rendered = readTexels(water.inputBuffers[2]);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 1; x < kWidth - 1; ++x) {
            const int fromX = std::min(x + 3, kWidth - 1);
            EXPECT_EQ(texelAt(rendered, kWidth, x, y).a, texelAt(picture, kWidth, fromX, y).a)
                << x << "," << y;
        }
    }
}

TEST_F(WaterRenderTest, FractionalSlopesInterpolateThePictureLikeTheModel) {
    const std::vector<float> picture = makeOpaquePicture(kWidth, kHeight);
    writeTexels(water.inputBuffers[0], picture);
    const std::vector<float> bounce = makeTexels(kWidth, kHeight, [](int x, int y) {
        return Rgba{0.8f * std::sin(0.7f * x) * std::cos(0.45f * y), 0.f, 0.f, 1.f};
    });
    updateWithBounceMap(bounce);
    waterModel::WaterModel model(kWidth, kHeight);
    model.picture() = RgbaImage(kWidth, kHeight, picture);
    model.bounce() = RgbaImage(kWidth, kHeight, bounce);
    model.render();
    EXPECT_LE(largestDifference(readTexels(water.inputBuffers[2]), model.rendered().pixels()),
              kDisplacedFetchBound);
}

}  // namespace
