#include <algorithm>
#include <cmath>
#include <map>

#include "WaterTestSupport.h"
#include "ofMain.h"

namespace {

using waterModel::RgbaImage;
using waterModel::WaterModel;
using HeightFunction = std::function<float(int x, int y)>;

class WaterStepTest : public LoadedWaterTest {
protected:
    ofFbo& pair(int index) { return water.bufferPair.buffers[index]; }
    ofFbo& current() { return water.getCurrentField(); }
    ofFbo& previous() { return water.getPreviousField(); }
};

HeightFunction level(float h) {
    return [=](int, int) { return h; };
}

HeightFunction raisedAt(int px, int py, float h) {
    return [=](int x, int y) { return x == px && y == py ? h : 0.f; };
}

bool neighbours(int x, int y, int px, int py) {
    return std::abs(x - px) + std::abs(y - py) == 1;
}

struct StepCase {
    const char* name;
    HeightFunction current;
    HeightFunction previous;
    HeightFunction expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

// The expected fields are the wave step worked out by hand for each shape of field.
// 0.995 * h / 2 and 0.995 * h need one rounding each, on the GPU as here; 4 ulps of slack
// (EXPECT_FLOAT_EQ) leave room for a GL that orders the sum differently.
const StepCase kStepCases[] = {
    {"Flat", level(0.f), level(0.f), level(0.f)},
    {"UniformSinksByTheDamping", level(0.75f), level(0.75f),
     [](int, int) { return 0.995f * 0.75f; }},
    {"RaisedPixelFeedsItsFourNeighbours", raisedAt(17, 9, 1.f), level(0.f),
     [](int x, int y) { return neighbours(x, y, 17, 9) ? 0.4975f : 0.f; }},
    // Beyond the corner the clamped reads see the corner itself: two of its four reads.
    {"FirstCornerReadsItselfTwice", raisedAt(0, 0, 2.f), level(0.f),
     [](int x, int y) {
         if (x == 0 && y == 0) return 0.995f * 2.f;
         return neighbours(x, y, 0, 0) ? 0.995f * 1.f : 0.f;
     }},
    {"LastCornerReadsItselfTwice", raisedAt(kWidth - 1, kHeight - 1, 2.f), level(0.f),
     [](int x, int y) {
         if (x == kWidth - 1 && y == kHeight - 1) return 0.995f * 2.f;
         return neighbours(x, y, kWidth - 1, kHeight - 1) ? 0.995f * 1.f : 0.f;
     }},
    {"PreviousFieldIsSubtracted", level(0.f), raisedAt(5, 20, 0.5f),
     [](int x, int y) { return x == 5 && y == 20 ? -0.995f * 0.5f : 0.f; }},
};

class StepCaseTest : public WaterStepTest, public testing::WithParamInterface<StepCase> {};

TEST_P(StepCaseTest, OneStepGivesTheWaveEquationsValues) {
    const StepCase& step = GetParam();
    writeTexels(current(), makeField(kWidth, kHeight, step.current));
    writeTexels(previous(), makeField(kWidth, kHeight, step.previous));
    water.update();
    const std::vector<float> bounce = readTexels(water.inputBuffers[1]);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Texel got = texelAt(bounce, kWidth, x, y);
            const float expected = step.expected(x, y);
            EXPECT_FLOAT_EQ(got.r, expected) << x << "," << y;
            EXPECT_FLOAT_EQ(got.g, expected) << x << "," << y;
            EXPECT_FLOAT_EQ(got.b, expected) << x << "," << y;
            EXPECT_EQ(got.a, 1.f) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, StepCaseTest, testing::ValuesIn(kStepCases),
                         [](const testing::TestParamInfo<StepCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WaterStepTest, ChannelsStepIndependently) {
    writeTexels(current(), makeTexels(kWidth, kHeight, [](int x, int y) {
                    return waterModel::Rgba{x == 4 && y == 4 ? 1.f : 0.f, 0.25f, 0.f, 1.f};
                }));
    writeTexels(previous(), makeTexels(kWidth, kHeight, [](int, int) {
                    return waterModel::Rgba{0.f, 0.25f, -0.5f, 1.f};
                }));
    water.update();
    const std::vector<float> bounce = readTexels(water.inputBuffers[1]);
    const Texel neighbour = texelAt(bounce, kWidth, 5, 4);
    EXPECT_FLOAT_EQ(neighbour.r, 0.4975f);
    EXPECT_FLOAT_EQ(neighbour.g, 0.995f * 0.25f);
    EXPECT_FLOAT_EQ(neighbour.b, 0.995f * 0.5f);
}

// A fresh model stepped once from these two fields: what the GPU must have computed if it
// read them as current and previous.
RgbaImage stepFrom(const RgbaImage& current, const RgbaImage& previous) {
    WaterModel model(current.width(), current.height());
    model.source() = current;
    model.destination() = previous;
    model.update();
    return model.bounce();
}

// The model orders every sum as the programs do and the simulation reads at texel centres,
// where linear filtering gives the texel itself, so the two agree to the last bit (llvmpipe
// measures 0 over 50 steps). One unit in the last place of the field's largest value is
// allowed for a GL that fuses or reorders one operation of the step.
void expectSameField(const RgbaImage& gpu, const RgbaImage& cpu, const char* what) {
    ASSERT_EQ(gpu.width(), cpu.width());
    float scale = 1.f;
    for (float v : cpu.pixels()) scale = std::max(scale, std::fabs(v));
    EXPECT_LE(largestDifference(gpu.pixels(), cpu.pixels()), scale * 1.2e-7f) << what;
}

TEST_F(WaterStepTest, HeightsBelowZeroAndAboveOneSurviveIntoTheNextStep) {
    writeTexels(current(), makeField(kWidth, kHeight, raisedAt(8, 8, 1.f)));
    writeTexels(previous(), makeField(kWidth, kHeight, raisedAt(8, 8, 3.f)));
    const RgbaImage start = asImage(current());
    const RgbaImage firstStep = stepFrom(start, asImage(previous()));

    water.update();
    const std::vector<float> bounce = readTexels(water.inputBuffers[1]);
    EXPECT_LT(texelAt(bounce, kWidth, 8, 8).r, -1.f);
    expectSameField(asImage(water.inputBuffers[1]), firstStep, "first step");

    water.update();
    const RgbaImage secondStep = stepFrom(start, firstStep);
    EXPECT_GT(texelAt(readTexels(water.inputBuffers[1]), kWidth, 8, 8).r, 1.f);
    expectSameField(asImage(water.inputBuffers[1]), secondStep, "second step");
}

// Every framebuffer the field rotates over, by its texture's name, with what it holds.
std::map<GLuint, std::vector<float>> fieldTextures(ofxWater& water) {
    std::map<GLuint, std::vector<float>> held;
    for (ofFbo* fbo :
         {&water.bufferPair.buffers[0], &water.bufferPair.buffers[1], &water.inputBuffers[1]}) {
        held[fbo->getTextureReference().getTextureId()] = readTexels(*fbo);
    }
    return held;
}

// One row of the role table: after update k, whether the new field is the current one
// (painted by the next update's brush) or, as after the first step since the water
// started, the previous one, the painted field staying current.
struct RoleRow {
    int update;
    bool newFieldCurrent;
};

TEST_F(WaterStepTest, TheFirstUpdatesFollowTheRoleTableWithoutCopyingAField) {
    const RoleRow rows[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, true}};
    for (const RoleRow& row : rows) {
        SCOPED_TRACE("update " + std::to_string(row.update));
        const int paintX = 6 * row.update, paintY = 3 + 3 * row.update;
        const GLuint paintedTexture = current().getTextureReference().getTextureId();
        std::map<GLuint, std::vector<float>> held = fieldTextures(water);
        paintTexel(water, paintX, paintY);
        const std::vector<float> painted = readTexels(current());
        EXPECT_EQ(texelAt(painted, kWidth, paintX, paintY).r, 1.f);
        held[paintedTexture] = painted;
        EXPECT_EQ(fieldTextures(water), held) << "painting changes the current field alone";

        const RgbaImage expected = stepFrom(asImage(current()), asImage(previous()));
        const GLuint previousTexture = previous().getTextureReference().getTextureId();
        water.update();
        expectSameField(asImage(water.inputBuffers[1]), expected, "new field");
        const std::map<GLuint, std::vector<float>> after = fieldTextures(water);
        // The step writes one framebuffer, neither of the two it read, and copies nothing.
        const GLuint written = water.inputBuffers[1].getTextureReference().getTextureId();
        EXPECT_NE(written, paintedTexture);
        EXPECT_NE(written, previousTexture);
        EXPECT_EQ(after.at(paintedTexture), painted);
        const std::vector<float>& newField = after.at(written);
        EXPECT_EQ(std::count_if(after.begin(), after.end(),
                                [&](const auto& texture) { return texture.second == newField; }),
                  1);
        ofFbo& newRole = row.newFieldCurrent ? current() : previous();
        ofFbo& paintedRole = row.newFieldCurrent ? previous() : current();
        EXPECT_EQ(&newRole, &water.inputBuffers[1]);
        EXPECT_EQ(paintedRole.getTextureReference().getTextureId(), paintedTexture);
    }
}

// How far from the middle dot the right half of the field is highest; the left half also
// carries the ring of the dot on the edge.
double peakRadius(const std::vector<float>& field) {
    double radius = 0;
    float peak = -1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = kWidth / 2; x < kWidth; ++x) {
            const float height = std::fabs(texelAt(field, kWidth, x, y).r);
            if (height > peak) {
                peak = height;
                radius = std::hypot(x - 18.5, y - 11.5);
            }
        }
    }
    return radius;
}

TEST_F(WaterStepTest, FiftyStepsOfADotMatchTheCpuModel) {
    const std::vector<float> picture = makeOpaquePicture(kWidth, kHeight);
    writeTexels(water.inputBuffers[0], picture);
    WaterModel model(kWidth, kHeight);
    model.loadPicture(RgbaImage(kWidth, kHeight, picture));
    // A dot in the middle and one on the left edge, whose ring meets the clamped border.
    const int dots[][2] = {{18, 11}, {19, 11}, {18, 12}, {19, 12}, {0, 4}};
    for (const auto& dot : dots) {
        paintTexel(water, dot[0], dot[1]);
        model.paint(dot[0], dot[1], 1.f);
    }
    float largestRenderDifference = 0;
    std::vector<double> ringRadii;
    for (int step = 1; step <= 50; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        water.update();
        model.update();
        expectSameField(asImage(water.inputBuffers[1]), model.bounce(), "bounce map");
        expectSameField(asImage(current()), model.source(), "current field");
        expectSameField(asImage(previous()), model.destination(), "previous field");
        largestRenderDifference = std::max(
            largestRenderDifference,
            largestDifference(readTexels(water.inputBuffers[2]), model.rendered().pixels()));
        if (step == 8 || step == 11 || step == 14) {
            ringRadii.push_back(peakRadius(readTexels(water.inputBuffers[1])));
        }
    }
    EXPECT_LE(largestRenderDifference, kDisplacedFetchBound);
    // The disturbance travels outwards as a ring, about one pixel every one and a half
    // steps, until it reaches the border.
    ASSERT_EQ(ringRadii.size(), 3u);
    EXPECT_LT(ringRadii[0], ringRadii[1]);
    EXPECT_LT(ringRadii[1], ringRadii[2]);
    EXPECT_GT(ringRadii[2], 5.0);
}

GLint textureParameter(const ofFbo& fbo, GLenum parameter) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_RECTANGLE, fbo.getTextureReference().getTextureId());
    glGetTexParameteriv(GL_TEXTURE_RECTANGLE, parameter, &value);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    return value;
}

// The passes read the heights through a nearest-filtering sampler and draw two of them
// without blending; whoever reads or draws after a step sees the framebuffers' textures
// filter linearly through every unit, and the caller's blending back on.
TEST_F(WaterStepTest, AStepLeavesFilteringUnitsAndBlendingAsItFoundThem) {
    water.update();
    const ofFbo* framebuffers[] = {&pair(0), &pair(1), &water.inputBuffers[0],
                                   &water.inputBuffers[1], &water.inputBuffers[2]};
    for (const ofFbo* fbo : framebuffers) {
        EXPECT_EQ(textureParameter(*fbo, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(*fbo, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    }
    for (int unit = 0; unit < 2; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint sampler = -1;
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        EXPECT_EQ(sampler, 0) << "unit " << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(ofGetStyle().blendingMode, OF_BLENDMODE_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

}  // namespace
