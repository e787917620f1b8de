#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "KelvraObject.h"
#include "KelvraTestSupport.h"
#include "ofxWater.h"

namespace {

// Every texel shows the clock, so a frame tells which update wrote it.
const std::string clockProgram =
    "uniform float time;\n"
    "void main() { gl_FragColor = vec4(time, 0.5, 0.25, 1.0); }\n";
const std::string oneInputProgram =
    "uniform sampler2DRect tex0;\n"
    "void main() { gl_FragColor = texture2DRect(tex0, gl_TexCoord[0].st); }\n";

constexpr int kEffectWidth = 8, kEffectHeight = 6;

class KelvraOutputTest : public testing::Test {
protected:
    void SetUp() override {
        resetKitState();
        ofSetLogSink([this](ofLogLevel level, const std::string& line) {
            if (level == OF_LOG_WARNING) warnings.push_back(line);
        });
    }
    void TearDown() override { ofSetLogSink(nullptr); }

    KelvraObject effect;
    StoppedClock clock;
    std::vector<std::string> warnings;
};

class OutputAfterUpdatesTest : public KelvraOutputTest, public testing::WithParamInterface<int> {};

// The clock is a whole number of seconds, which a float framebuffer keeps exactly.
TEST_P(OutputAfterUpdatesTest, IsWhatTheLatestUpdateWrote) {
    effect.passCount = GetParam();
    effect.allocate(kEffectWidth, kEffectHeight, GL_RGBA32F_ARB);
    ASSERT_TRUE(effect.setCode(clockProgram));
    for (int update = 1; update <= 4; ++update) {
        clock.setElapsed(update);
        effect.update();
        ofFbo shown;
        shown.allocate(kEffectWidth, kEffectHeight, GL_RGBA32F_ARB);
        shown.begin();
        ofClear(0, 0);
        ofSetColor(255);
        effect.getOutputTexture().draw(0, 0);
        shown.end();
        EXPECT_TRUE(everyTexelIs(shown, {float(update), 0.5f, 0.25f, 1.f}))
            << GetParam() << " passes, update " << update;
    }
}

INSTANTIATE_TEST_SUITE_P(PassCounts, OutputAfterUpdatesTest, testing::Values(1, 2, 3));

TEST_F(KelvraOutputTest, DrawShowsTheOutputStretchedToItsRectangle) {
    effect.allocate(kEffectWidth, kEffectHeight, GL_RGBA32F_ARB);
    ASSERT_TRUE(effect.setCode(clockProgram));
    clock.setElapsed(3);
    effect.update();
    constexpr int kTargetSize = 40;
    ofFbo target;
    target.allocate(kTargetSize, kTargetSize, GL_RGBA32F_ARB);
    target.begin();
    ofClear(0, 0);
    ofSetColor(255);
    effect.draw(10, 12, 20, 15);
    effect.draw(2, 30);
    target.end();
    const std::vector<float> texels = readTexels(target);
    auto insideRectangle = [](int x, int y, int left, int top, int w, int h) {
        return x >= left && x < left + w && y >= top && y < top + h;
    };
    for (int y = 0; y < kTargetSize; ++y) {
        for (int x = 0; x < kTargetSize; ++x) {
            const bool drawn = insideRectangle(x, y, 10, 12, 20, 15) ||
                               insideRectangle(x, y, 2, 30, kEffectWidth, kEffectHeight);
            EXPECT_EQ(texelAt(texels, kTargetSize, x, y).r, drawn ? 3.f : 0.f) << x << "," << y;
        }
    }
}

TEST_F(KelvraOutputTest, BeforeTheFirstUpdateIsTheBlankDestinationAndBeforeAllocateNothing) {
    EXPECT_FALSE(effect.getOutputTexture().isAllocated());
    effect.draw(0, 0, 10, 10);  // draws nothing, touches nothing
    effect.allocate(kEffectWidth, kEffectHeight, GL_RGBA32F_ARB);
    EXPECT_EQ(effect.getOutputTexture().getTextureId(),
              effect.bufferPair.destination->getTextureReference().getTextureId());
    EXPECT_TRUE(everyTexelIs(*effect.bufferPair.destination, {0.f, 0.f, 0.f, 1.f}));
}

// Inputs are handed out only to read or draw, and the empty output an effect gives before
// it is allocated is its own: what a caller does to it reaches no other effect.
TEST_F(KelvraOutputTest, OneEffectsEmptyOutputIsNoOtherEffectsEmptyTexture) {
    static_assert(std::is_same_v<decltype(effect.getInputTexture(0)), const ofTexture&>,
                  "an input texture is handed out const");
    KelvraObject other;
    ASSERT_TRUE(effect.getOutputTexture().allocate(2, 2, GL_RGBA));
    EXPECT_FALSE(other.getOutputTexture().isAllocated());
    EXPECT_FALSE(other.getInputTexture(-1).isAllocated());
    EXPECT_FALSE(effect.getInputTexture(-1).isAllocated());
}

// The water's own update renders the refracted picture into input 2; that is its output.
TEST_F(KelvraOutputTest, TheWatersOutputIsItsRenderedPicture) {
    ofxWater water;
    water.allocate(kEffectWidth, kEffectHeight);
    water.update();
    EXPECT_EQ(water.getOutputTexture().getTextureId(), water.getInputTexture(2).getTextureId());
}

TEST_F(KelvraOutputTest, InputsMadeBeforeTheEffectHasASizeAreReported) {
    ASSERT_TRUE(effect.setCode(oneInputProgram));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("before allocate"), std::string::npos) << warnings[0];

    KelvraObject sized;
    sized.allocate(kEffectWidth, kEffectHeight);
    ASSERT_TRUE(sized.setCode(oneInputProgram));
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
