#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ClockModel.h"
#include "KelvraDefaultProgram.h"
#include "KelvraObject.h"
#include "KelvraTestSupport.h"

namespace {

constexpr int kReadoutWidth = 400;
constexpr int kReadoutHeight = 300;
// The program computes the point in float: about 1e-7 of error in the unit square, about
// 1e-6 in a cell's units. Pixels within this margin of an edge or a cut line may fall
// either way and are skipped; with a cell 36 pixels wide that is a sliver of a pixel.
constexpr double kEdgeMargin = 1e-4;
// The GPU's float sine against the double one, for arguments up to about 620: the
// argument is exact in float, the range reduction and polynomial cost a few 1e-5.
constexpr float kPulseTolerance = 2e-4f;
// An 8-bit channel rounds to the nearest step, the pulse error adds a little more.
constexpr float kEightBitTolerance = 1.f / 255.f;

struct ReadoutCase {
    float time;
    int internalFormat;
};

void PrintTo(const ReadoutCase& c, std::ostream* os) {
    *os << "time " << c.time << (c.internalFormat == GL_RGBA ? ", 8-bit" : ", float");
}

class DefaultProgramTest : public testing::TestWithParam<ReadoutCase> {
protected:
    void SetUp() override { resetKitState(); }

    // One pass of the effect's own program with the uniforms set directly, as the
    // generic update would set them at this time.
    const ofFbo& renderReadout(float time) {
        effect.allocate(kReadoutWidth, kReadoutHeight, GetParam().internalFormat);
        ofFbo& target = *effect.bufferPair.destination;
        target.begin();
        ofClear(0, 0);
        effect.program.begin();
        effect.program.setUniform1f("time", time);
        effect.program.setUniform2f("resolution", kReadoutWidth, kReadoutHeight);
        effect.renderFrame(-1, -1);
        effect.program.end();
        target.end();
        return target;
    }

    KelvraObject effect;
};

float expectedChannel(double value, bool eightBit) {
    return static_cast<float>(eightBit ? std::min(value, 1.0) : value);
}

TEST_P(DefaultProgramTest, TheReadoutMatchesTheDigitTable) {
    const ReadoutCase& c = GetParam();
    const bool eightBit = c.internalFormat == GL_RGBA;
    const float tolerance = eightBit ? kEightBitTolerance : kPulseTolerance;
    const std::vector<float> texels = readTexels(renderReadout(c.time));
    const double pulse = clockPulse(c.time);

    int litPixels = 0, undecidedPixels = 0, mismatches = 0;
    for (int y = 0; y < kReadoutHeight; ++y) {
        for (int x = 0; x < kReadoutWidth; ++x) {
            // Texel row 0 is displayed at the top, and the program counts y upwards.
            const double px = (x + 0.5) / kReadoutWidth;
            const double py = 1.0 - (y + 0.5) / kReadoutHeight;
            const ClockCoverage coverage = clockCoverage(px, py, c.time, kEdgeMargin);
            if (coverage.undecided) {
                ++undecidedPixels;
                continue;
            }
            if (coverage.lit > 0) ++litPixels;
            const Texel t = texelAt(texels, kReadoutWidth, x, y);
            const float g = expectedChannel(0.5 * coverage.lit * pulse, eightBit);
            const float b = expectedChannel(coverage.lit * pulse, eightBit);
            const float a = expectedChannel(pulse, eightBit);
            const bool matches = std::fabs(t.r) <= tolerance && std::fabs(t.g - g) <= tolerance &&
                                 std::fabs(t.b - b) <= tolerance && std::fabs(t.a - a) <= tolerance;
            if (!matches && ++mismatches <= 5) {
                ADD_FAILURE() << "time " << c.time << ", pixel (" << x << ", " << y << "): (" << t.r
                              << ", " << t.g << ", " << t.b << ", " << t.a << "), expected (0, "
                              << g << ", " << b << ", " << a << ")";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(litPixels, 0);
    EXPECT_LT(undecidedPixels, kReadoutWidth * kReadoutHeight / 100);
}

INSTANTIATE_TEST_SUITE_P(
    Times, DefaultProgramTest,
    testing::Values(ReadoutCase{0.f, GL_RGBA32F_ARB}, ReadoutCase{3.7f, GL_RGBA32F_ARB},
                    ReadoutCase{42.05f, GL_RGBA32F_ARB}, ReadoutCase{1234.5f, GL_RGBA32F_ARB},
                    ReadoutCase{169.8f, GL_RGBA32F_ARB}, ReadoutCase{3.7f, GL_RGBA}));

TEST(DefaultProgramText, DeclaresItsUniformsAndNamesNoInput) {
    const std::string text = kelvraDefaultProgram;
    EXPECT_EQ(text.rfind("\n\n\n", 0), 0u) << "three empty lines first";
    EXPECT_EQ(text.find("#version"), std::string::npos);
    for (const char* declaration :
         {"uniform float time;", "uniform vec2 mouse;", "uniform vec2 resolution;"}) {
        EXPECT_NE(text.find(declaration), std::string::npos) << declaration;
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(text.find("tex" + std::to_string(i)), std::string::npos) << i;
    }
    EXPECT_EQ(KelvraObject().fragmentCode, text);
}

}  // namespace
