#include <algorithm>
#include <cmath>

#include "WaterTestSupport.h"
#include "ofMain.h"

namespace {

using waterModel::RgbaImage;
using waterModel::WaterModel;

// The disc is a 20-sided polygon of the given radius whose inner circle has radius
// r cos 9 deg; texels are covered when their centre is inside, so centres a hundredth of a
// pixel inside the inner circle are surely under it and those as far outside r surely not.
constexpr double kPolygonInnerRadius = 0.98768834;  // cos(pi / 20)
constexpr double kCoverageMargin = 0.01;
// An 8-bit grey reaches the float field as grey * (1 / 255) or grey / 255, which may
// differ in the last bit or two; 1e-6 is at least 8 units in the last place below 1.
constexpr float kGreyTolerance = 1e-6f;
// The model orders every sum as the program does and the simulation reads at texel centres,
// so the two agree to the last bit on llvmpipe; one unit in the last place of the field's
// largest value (at most 1 here) is left for a GL that fuses one operation of the step.
constexpr float kStepBound = 1.2e-7f;

class WaterKnobsTest : public LoadedWaterTest {
protected:
    // The index names a fixed buffer, whereas bufferPair.source and bufferPair.destination are
    // pointers into the same array.
    ofFbo& pair(int index) { return water.bufferPair.buffers[index]; }
};

// A model holding the water's current and previous field, so that both step from the
// same fields.
void copyFields(ofxWater& water, WaterModel& model) {
    model.source() = asImage(water.getCurrentField());
    model.destination() = asImage(water.getPreviousField());
}

// Compares the whole bounce field by its single worst value, so one wrong texel fails the check.
// Both sides must have made the same number of updates since copyPair.
void expectSameBounce(const ofxWater& water, const WaterModel& model, const char* what) {
    EXPECT_LE(largestDifference(readTexels(water.inputBuffers[1]), model.bounce().pixels()),
              kStepBound)
        << what;
}

// One disc to paint and the grey it should leave. The strength is limited to 0..1 before it
// becomes a grey: 0.6 gives 153, 7 gives 255 and -2 gives 0. Positions count from texel edges, so
// 18,11 is a corner shared by four texels, while 30.5,20.5 is the centre of texel 30,20.
struct DiscCase {
    const char* name;
    float x, y, radius, strength;
    int grey;  // the strength as the nearest 8-bit grey
};

// GoogleTest finds this overload by argument lookup and prints the case's name in failures instead
// of the struct's raw bytes.
void PrintTo(const DiscCase& c, std::ostream* out) {
    *out << c.name;
}

const DiscCase kDiscCases[] = {
    {"Middle", 18.f, 11.f, 4.f, 0.6f, 153},
    {"ClippedAtTheFirstCorner", 0.f, 0.f, 3.f, 1.f, 255},
    {"BetweenTexelsNearTheLastCorner", 30.5f, 20.5f, 2.5f, 0.2f, 51},
    {"StrengthAboveOneIsOne", 10.f, 12.f, 3.5f, 7.f, 255},
    {"StrengthBelowZeroIsFlat", 10.f, 12.f, 3.5f, -2.f, 0},
};

class DropTest : public WaterKnobsTest, public testing::WithParamInterface<DiscCase> {};

TEST_P(DropTest, PaintsADiscOfItsHeightIntoTheCurrentFieldWhichTheNextStepSpreads) {
    const DiscCase c = GetParam();
    writeTexels(pair(1), makeField(kWidth, kHeight, [](int x, int) { return 0.01f * x; }));
    water.drop(c.x, c.y, c.radius, c.strength);
    const std::vector<float> painted = readTexels(water.getCurrentField());
    const float height = static_cast<float>(c.grey) / 255.f;
    int covered = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double d = std::hypot(x + 0.5 - c.x, y + 0.5 - c.y);
            const Texel texel = texelAt(painted, kWidth, x, y);
            if (d <= c.radius * kPolygonInnerRadius - kCoverageMargin) {
                EXPECT_NEAR(texel.r, height, kGreyTolerance) << x << "," << y;
                EXPECT_NEAR(texel.b, height, kGreyTolerance) << x << "," << y;
                EXPECT_EQ(texel.a, 1.f) << x << "," << y;
                ++covered;
            } else if (d >= c.radius + kCoverageMargin) {
                EXPECT_EQ(texel.r, 0.f) << x << "," << y;
            }
        }
    }
    EXPECT_GT(covered, 0) << "no texel centre lies surely inside the disc";

    WaterModel model(kWidth, kHeight);
    copyFields(water, model);
    water.update();
    model.update();
    expectSameBounce(water, model, "the step after the drop");
}

INSTANTIATE_TEST_SUITE_P(Discs, DropTest, testing::ValuesIn(kDiscCases),
                         [](const testing::TestParamInfo<DiscCase>& info) {
                             // The case name becomes part of the test's name, so it must be unique
                             // and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST_F(WaterKnobsTest, TheDefaultsAreTheWaterAsItHasAlwaysRun) {
    EXPECT_EQ(water.damping, WaterModel::kDamping);
    EXPECT_EQ(water.getBrushRadius(), 5.f);
    EXPECT_EQ(water.getBrushGrey(), 125);
    EXPECT_EQ(water.getRainRate(), 0.f);
    EXPECT_FALSE(water.isPaused());
}

TEST_F(WaterKnobsTest, TheBrushIsADiscOfItsRadiusAndGrey) {
    water.setBrush(6.5f, 40);
    water.brush(20.f, 10.f);
    const std::vector<float> painted = readTexels(water.getCurrentField());
    EXPECT_NEAR(texelAt(painted, kWidth, 20, 10).r, 40.f / 255.f, kGreyTolerance);
    EXPECT_NEAR(texelAt(painted, kWidth, 25, 10).r, 40.f / 255.f, kGreyTolerance);
    EXPECT_EQ(texelAt(painted, kWidth, 27, 10).r, 0.f);
}

TEST_F(WaterKnobsTest, TheTableHoldsEveryKnobAtItsDefaultAndKeepsValuesInRange) {
    struct Knob {
        const char* name;
        KelvraParameterType type;
        float value, low, high;
    };
    const Knob knobs[] = {{"brushRadius", KelvraParameterType::Float, 5.f, 0.f, 64.f},
                          {"brushGrey", KelvraParameterType::Int, 125.f, 0.f, 255.f},
                          {"damping", KelvraParameterType::Float, 0.995f, 0.f, 1.f},
                          {"rainRate", KelvraParameterType::Float, 0.f, 0.f, 16.f},
                          {"paused", KelvraParameterType::Bool, 0.f, 0.f, 1.f}};
    for (const Knob& knob : knobs) {
        const KelvraParameter* entry = water.parameters().find(knob.name);
        ASSERT_NE(entry, nullptr) << knob.name;
        EXPECT_EQ(entry->type, knob.type) << knob.name;
        EXPECT_EQ(entry->value[0], knob.value) << knob.name;
        EXPECT_EQ(entry->minimum[0], knob.low) << knob.name;
        EXPECT_EQ(entry->maximum[0], knob.high) << knob.name;
    }
    std::string reason;
    // The table refuses an out-of-range value and names the knob in its reason, whereas the
    // setters below accept the value and clamp it.
    EXPECT_FALSE(water.parameters().set("damping", {1.5f}, reason));
    EXPECT_NE(reason.find("damping"), std::string::npos) << reason;
    water.setDamping(1.5f);
    EXPECT_EQ(water.damping, 1.f) << "the call clamps into the range";
    water.setBrush(-3.f, 1000);
    EXPECT_EQ(water.getBrushRadius(), 0.f);
    EXPECT_EQ(water.getBrushGrey(), 255);
}

TEST_F(WaterKnobsTest, TheDampingSetIsTheFactorOfEveryStep) {
    for (const float damping : {1.f, 0.9f, 0.5f}) {
        for (const bool throughTheTable : {false, true}) {
            SCOPED_TRACE(testing::Message() << damping << (throughTheTable ? " table" : " call"));
            water.restart();
            water.setDamping(0.995f);
            std::string reason;
            if (throughTheTable) {
                ASSERT_TRUE(water.parameters().set("damping", {damping}, reason)) << reason;
            } else {
                water.setDamping(damping);
            }
            water.drop(17.f, 9.f, 3.f, 1.f);
            WaterModel model(kWidth, kHeight);
            model.setDamping(damping);
            copyFields(water, model);
            for (int step = 0; step < 6; ++step) {
                water.update();
                model.update();
                expectSameBounce(water, model, "step");
            }
        }
    }
}

TEST_F(WaterKnobsTest, PausedUpdatesKeepTheFieldNeitherRainNorStepAndStillRenderThePicture) {
    water.drop(12.f, 12.f, 4.f, 0.8f);
    water.update();
    water.update();
    std::string reason;
    ASSERT_TRUE(water.parameters().set("paused", {1.f}, reason)) << reason;
    EXPECT_TRUE(water.isPaused());
    water.setRain(2.f, 3);
    const std::vector<float> pair0 = readTexels(pair(0)), pair1 = readTexels(pair(1));
    const std::vector<float> bounce = readTexels(water.inputBuffers[1]);
    const std::vector<float> current = readTexels(water.getCurrentField());
    const std::vector<float> previous = readTexels(water.getPreviousField());
    writeTexels(water.inputBuffers[0], makeOpaquePicture(kWidth, kHeight));
    for (int update = 0; update < 3; ++update) water.update();
    EXPECT_EQ(readTexels(pair(0)), pair0);
    EXPECT_EQ(readTexels(pair(1)), pair1);
    EXPECT_EQ(readTexels(water.inputBuffers[1]), bounce);
    EXPECT_EQ(readTexels(water.getCurrentField()), current);
    EXPECT_EQ(readTexels(water.getPreviousField()), previous);

    WaterModel model(kWidth, kHeight);
    model.picture() = asImage(water.inputBuffers[0]);
    model.bounce() = asImage(water.inputBuffers[1]);
    model.render();
    EXPECT_LE(largestDifference(readTexels(water.inputBuffers[2]), model.rendered().pixels()),
              kDisplacedFetchBound)
        << "the new picture through the still surface";

    water.setRain(0.f, 0);
    water.pause(false);
    copyFields(water, model);
    water.update();
    model.update();
    expectSameBounce(water, model, "the step after the pause");
}

// The still surface shows the field it stopped at, though the brush goes on painting the
// field the next step reads: painted while paused, the brush shows neither in the bounce
// map nor in the render until the water moves again, and then it is stepped as painted.
TEST_F(WaterKnobsTest, PaintingWhilePausedShowsOnlyOnceTheWaterMovesAgain) {
    water.drop(12.f, 12.f, 4.f, 0.8f);
    for (int update = 0; update < 3; ++update) water.update();
    water.pause();
    const std::vector<float> bounce = readTexels(water.inputBuffers[1]);
    const std::vector<float> rendered = readTexels(water.inputBuffers[2]);
    water.setBrush(3.f, 255);
    water.brush(25.f, 8.f);
    water.update();
    EXPECT_EQ(readTexels(water.inputBuffers[1]), bounce);
    EXPECT_EQ(readTexels(water.inputBuffers[2]), rendered);
    EXPECT_EQ(texelAt(readTexels(water.getCurrentField()), kWidth, 25, 8).r, 1.f);

    WaterModel model(kWidth, kHeight);
    copyFields(water, model);
    water.pause(false);
    water.update();
    model.update();
    expectSameBounce(water, model, "the step from the painted field");
    EXPECT_GT(texelAt(readTexels(water.inputBuffers[1]), kWidth, 26, 8).r, 0.4f);
}

// The field the next update's rain paints into, as that update's step reads it.
std::vector<float> rainedOn(ofxWater& water) {
    std::vector<float> field;
    water.passObserver = [&](ofxWater::Pass pass, bool finished) {
        if (pass == ofxWater::Pass::simulation && !finished) {
            field = readTexels(water.getCurrentField());
        }
    };
    water.update();
    water.passObserver = nullptr;
    return field;
}

TEST_F(WaterKnobsTest, RainFallsAtItsRateAsBrushDiscsWhichTheStepSpreads) {
    water.setBrush(3.f, 200);
    water.setRain(0.25f, 11);
    for (int update = 1; update <= 3; ++update) {
        EXPECT_EQ(rainedOn(water), makeField(kWidth, kHeight, [](int, int) { return 0.f; }))
            << "update " << update << " owes less than a whole drop";
    }
    WaterModel model(kWidth, kHeight);
    model.destination() = asImage(water.getPreviousField());
    const std::vector<float> field = rainedOn(water);
    int covered = 0;
    for (size_t i = 0; i < field.size(); i += 4) {
        if (field[i] == 0.f) continue;
        EXPECT_NEAR(field[i], 200.f / 255.f, kGreyTolerance);
        ++covered;
    }
    // Rain falls at whole pixels, and a disc of radius 3 there covers at most the 32 texel
    // centres within 3 of that point: one drop, not two.
    EXPECT_GT(covered, 0);
    EXPECT_LE(covered, 32);
    model.source() = RgbaImage(kWidth, kHeight, field);
    model.update();
    expectSameBounce(water, model, "the step after the drop");
}

TEST_F(WaterKnobsTest, TheSameSeedRainsTheSameFieldsAndRestartingStartsTheRainOver) {
    const auto rainyField = [](ofxWater& w, uint32_t seed) {
        // Six updates at 1.5 owe nine drops, enough to cover both whole and half amounts carried
        // between updates.
        w.setRain(1.5f, seed);
        for (int update = 0; update < 6; ++update) w.update();
        return readTexels(w.inputBuffers[1]);
    };
    const std::vector<float> first = rainyField(water, 7);
    ofxWater other;
    other.loadBackground("picture.png");
    EXPECT_EQ(rainyField(other, 7), first);
    // Clears the first run's waves, so that a difference below comes from the seed and not from
    // what was left in the field.
    other.restart();
    EXPECT_NE(rainyField(other, 8), first);

    // Rain is not set again: restart has to keep the rate and seed and return to the start of the
    // drop sequence.
    water.restart();
    for (int update = 0; update < 6; ++update) water.update();
    EXPECT_EQ(readTexels(water.inputBuffers[1]), first) << "rain after a restart";
}

TEST_F(WaterKnobsTest, RainOnAWaterWithoutItsPictureFallsNowhere) {
    ofxWater empty;
    empty.loadBackground("missing.png");
    // A failed load leaves the width at 0, and updates that owe drops must neither crash nor give
    // the water a size.
    ASSERT_EQ(empty.width, 0);
    empty.setRain(3.f, 5);
    empty.update();
    empty.update();
    EXPECT_EQ(empty.width, 0);
}

TEST_F(WaterKnobsTest, RestartIsTheFlatWaterOfAFreshLoadWithThePictureKept) {
    const std::vector<float> picture = readTexels(water.inputBuffers[0]);
    const auto opaqueBlack = makeField(kWidth, kHeight, [](int, int) { return 0.f; });
    water.drop(5.f, 5.f, 4.f, 1.f);
    water.update();
    water.update();
    water.update();
    water.restart();
    EXPECT_EQ(readTexels(pair(0)), opaqueBlack);
    EXPECT_EQ(readTexels(pair(1)), opaqueBlack);
    EXPECT_EQ(readTexels(water.inputBuffers[1]), opaqueBlack);
    EXPECT_EQ(readTexels(water.inputBuffers[2]), opaqueBlack);
    EXPECT_EQ(readTexels(water.inputBuffers[0]), picture);

    ofxWater fresh;
    fresh.loadBackground("picture.png");
    for (ofxWater* w : {&water, &fresh}) {
        w->drop(20.f, 8.f, 3.f, 0.5f);
        for (int update = 0; update < 3; ++update) w->update();
    }
    EXPECT_EQ(readTexels(water.getCurrentField()), readTexels(fresh.getCurrentField()));
    EXPECT_EQ(readTexels(water.getPreviousField()), readTexels(fresh.getPreviousField()));
    EXPECT_EQ(readTexels(water.inputBuffers[1]), readTexels(fresh.inputBuffers[1]));
    EXPECT_EQ(readTexels(water.inputBuffers[2]), readTexels(fresh.inputBuffers[2]));
}

}  // namespace
