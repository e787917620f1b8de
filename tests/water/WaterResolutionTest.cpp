#include <algorithm>
#include <cmath>
#include <utility>

#include "WaterTestSupport.h"
#include "ofMain.h"
#include "ofQuad.h"

namespace {

using waterModel::RgbaImage;
using waterModel::WaterModel;

struct FieldSizeCase {
    const char* text;
    int pictureWidth, pictureHeight;
    int fieldWidth, fieldHeight;
};

void PrintTo(const FieldSizeCase& c, std::ostream* out) {
    *out << c.text << " of " << c.pictureWidth << "x" << c.pictureHeight;
}

const FieldSizeCase kFieldSizeCases[] = {
    {"0.5", 38, 24, 19, 12},
    // Sides round to the nearest pixel: 37 * 0.5 = 18.5 and 23 * 0.5 = 11.5 round up.
    {"0.5", 37, 23, 19, 12},
    {"1", 37, 23, 37, 23},
    {"0.25", 640, 480, 160, 120},
    // A width keeps the picture's aspect: 480 * 320 / 640.
    {"320", 640, 480, 320, 240},
    {"15", 37, 23, 15, 9},
    // Never larger than the picture, never smaller than one pixel.
    {"2000", 640, 480, 640, 480},
    {"0.001", 37, 23, 1, 1},
    {"0.5", 0, 0, 0, 0},
};

class FieldSizeTest : public testing::TestWithParam<FieldSizeCase> {};

TEST_P(FieldSizeTest, FollowsThePictureAndTheText) {
    const FieldSizeCase& c = GetParam();
    ofxWaterResolution resolution;
    ASSERT_EQ(ofxWaterResolution::parse(c.text, resolution), "");
    int width = -1, height = -1;
    resolution.fieldSize(c.pictureWidth, c.pictureHeight, width, height);
    EXPECT_EQ(width, c.fieldWidth);
    EXPECT_EQ(height, c.fieldHeight);
    ofxWaterResolution again;
    ASSERT_EQ(ofxWaterResolution::parse(resolution.toString(), again), "");
    again.fieldSize(c.pictureWidth, c.pictureHeight, width, height);
    EXPECT_EQ(width, c.fieldWidth) << "after a round trip through " << resolution.toString();
}

INSTANTIATE_TEST_SUITE_P(Resolutions, FieldSizeTest, testing::ValuesIn(kFieldSizeCases));

TEST(WaterResolution, RefusesTextsThatAreNeitherScaleNorWidth) {
    for (const char* text : {"", "0", "-0.5", "1.5", "1x1", "half", "0.5.", "-3", "1e9999", "0x0.8",
                             "nan", "inf", "0.5 ", "e-1"}) {
        ofxWaterResolution resolution = ofxWaterResolution::scale(0.5f);
        EXPECT_NE(ofxWaterResolution::parse(text, resolution), "") << '"' << text << '"';
        EXPECT_EQ(resolution.toString(), "0.5") << "left as it was after \"" << text << '"';
    }
    EXPECT_TRUE(ofxWaterResolution().isFullSize());
}

// How far a rendered texel may be from the model's with a reduced field. The heights are
// now read between texels too: each filtered height carries the rounding of the GPU's
// lerps (a few units in the last place of heights up to about 1, so under 1e-6 each), and
// the four of them reach the result through the slopes both as shading, directly, and as
// displacement of a picture whose channels change by at most 0.07 per texel. Measured on
// llvmpipe: up to 1.5e-6, six units in the last place of rendered values near 2.
constexpr float kReducedFieldBound = 4e-6f;

int differingValues(const RgbaImage& a, const RgbaImage& b) {
    EXPECT_EQ(a.width(), b.width());
    EXPECT_EQ(a.height(), b.height());
    if (a.pixels().size() != b.pixels().size()) return -1;
    int count = 0;
    for (size_t i = 0; i < a.pixels().size(); ++i) count += a.pixels()[i] != b.pixels()[i];
    return count;
}

struct ReducedFieldCase {
    const char* name;
    ofxWaterResolution resolution;
    int pictureWidth, pictureHeight;
};

void PrintTo(const ReducedFieldCase& c, std::ostream* out) {
    *out << c.name;
}

class ReducedFieldTest : public WaterTest, public testing::WithParamInterface<ReducedFieldCase> {
protected:
    ofxWater water;
};

// The field steps exactly as the model does at the field's size, and the picture renders
// from it at the picture's size as the model's filtered reads say.
TEST_P(ReducedFieldTest, MatchesTheModelAtTheFieldsSize) {
    const ReducedFieldCase& c = GetParam();
    writePicture("picture.png", c.pictureWidth, c.pictureHeight);
    water.resolution = c.resolution;
    water.loadBackground("picture.png");
    int fieldWidth = 0, fieldHeight = 0;
    c.resolution.fieldSize(c.pictureWidth, c.pictureHeight, fieldWidth, fieldHeight);
    ASSERT_EQ(water.getFieldWidth(), fieldWidth);
    ASSERT_EQ(water.getFieldHeight(), fieldHeight);
    ASSERT_TRUE(water.isFieldReduced());
    EXPECT_EQ(water.inputBuffers[1].getWidth(), fieldWidth);
    EXPECT_EQ(water.inputBuffers[2].getWidth(), c.pictureWidth);

    const std::vector<float> picture = makeOpaquePicture(c.pictureWidth, c.pictureHeight);
    writeTexels(water.inputBuffers[0], picture);
    WaterModel model(c.pictureWidth, c.pictureHeight);
    model.loadPicture(RgbaImage(c.pictureWidth, c.pictureHeight, picture), fieldWidth, fieldHeight);
    // A raised block in the middle and a texel on the left edge, straight into the field.
    std::vector<float> field = makeField(fieldWidth, fieldHeight, [&](int x, int y) {
        const bool middle = std::abs(x - fieldWidth / 2) <= 1 && std::abs(y - fieldHeight / 2) <= 1;
        return middle || (x == 0 && y == 2) ? 1.f : 0.f;
    });
    writeTexels(water.getCurrentField(), field);
    std::copy(field.begin(), field.end(), model.source().at(0, 0));

    float largestRenderDifference = 0;
    for (int step = 1; step <= 30; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        water.update();
        model.update();
        ASSERT_EQ(differingValues(asImage(water.inputBuffers[1]), model.bounce()), 0);
        ASSERT_EQ(differingValues(asImage(water.getCurrentField()), model.source()), 0);
        ASSERT_EQ(differingValues(asImage(water.getPreviousField()), model.destination()), 0);
        largestRenderDifference = std::max(
            largestRenderDifference,
            largestDifference(readTexels(water.inputBuffers[2]), model.rendered().pixels()));
    }
    EXPECT_LE(largestRenderDifference, kReducedFieldBound);
    // The ripples show: the rendered picture is no longer the picture.
    EXPECT_GT(largestDifference(readTexels(water.inputBuffers[2]), picture), 0.01f);
}

const ReducedFieldCase kReducedFieldCases[] = {
    {"HalfOfEvenSides", ofxWaterResolution::scale(0.5f), 38, 24},
    // Field and picture sides in no simple ratio: 15 x 9 under 37 x 23.
    {"WidthOfFifteen", ofxWaterResolution::width(15), 37, 23},
};

INSTANTIATE_TEST_SUITE_P(Fields, ReducedFieldTest, testing::ValuesIn(kReducedFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Painting between begin() and end() stays addressed like the picture: a 2 x 2 square at
// picture position (10, 6) is field texel (5, 3) of a half-sized field, and nothing else.
TEST_F(WaterTest, PaintingOnAReducedFieldIsScaledToIt) {
    writePicture("picture.png", 38, 24);
    ofxWater water;
    water.resolution = ofxWaterResolution::scale(0.5f);
    water.loadBackground("picture.png");
    water.begin();
    ofSetColor(255);
    ofDrawTexturedQuad(10, 6, 2, 2, 0, 0, 0, 0);
    water.end();
    const std::vector<float> expected =
        makeField(19, 12, [](int x, int y) { return x == 5 && y == 3 ? 1.f : 0.f; });
    EXPECT_EQ(readTexels(water.getCurrentField()), expected);
}

// At the picture's own size the field is the picture's, whichever way it was asked for.
TEST_F(WaterTest, AFieldOfThePicturesSizeIsNotReduced) {
    writePicture("picture.png", 37, 23);
    for (const ofxWaterResolution& resolution :
         {ofxWaterResolution(), ofxWaterResolution::scale(1.f), ofxWaterResolution::width(37)}) {
        ofxWater water;
        water.resolution = resolution;
        water.loadBackground("picture.png");
        EXPECT_FALSE(water.isFieldReduced()) << resolution.toString();
        EXPECT_EQ(water.getFieldWidth(), 37);
        EXPECT_EQ(water.inputBuffers[1].getWidth(), 37);
        EXPECT_FALSE(water.scaledRenderProgram.isLoaded());
    }
}

// A water rendering on draw gives, straight into the target, the bytes a water rendering
// in update() gives by drawing its float render: over a field smaller than the picture,
// whose render reads it between texels, and while paused, with the brush painting the
// field the still surface does not show.
TEST_F(WaterTest, RenderingOnDrawOverAReducedOrPausedFieldGivesTheFloatRendersBytes) {
    writePicture("picture.png", 38, 24);
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "moving");
        ofxWater inUpdate, onDraw;
        onDraw.setRenderOnDraw(true);
        ofFbo inUpdateTarget, onDrawTarget;
        for (auto [water, target] :
             {std::pair{&inUpdate, &inUpdateTarget}, std::pair{&onDraw, &onDrawTarget}}) {
            water->resolution = ofxWaterResolution::scale(0.5f);
            water->loadBackground("picture.png");
            target->allocate(40, 26, GL_RGBA);
            water->drop(19.f, 12.f, 3.f, 1.f);
            for (int step = 0; step < 4; ++step) water->update();
            water->pause(paused);
            water->brush(8.f, 8.f);
            water->update();
            target->begin();
            ofClear(0, 255);
            ofSetColor(255);
            water->draw(1, 2);
            target->end();
        }
        ASSERT_TRUE(onDraw.isFieldReduced());
        EXPECT_EQ(readTexels(onDrawTarget), readTexels(inUpdateTarget));
    }
}

}  // namespace
