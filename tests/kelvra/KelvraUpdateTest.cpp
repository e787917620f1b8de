#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "KelvraObject.h"
#include "KelvraTestSupport.h"
#include "detail/ofInputHooks.h"

namespace {

// Each pass writes what it reads plus one in red, so the contents tell which
// framebuffer every pass read and wrote.
const std::string countingProgram =
    "uniform sampler2DRect backbuffer;\n"
    "void main() { gl_FragColor = texture2DRect(backbuffer, gl_TexCoord[0].st) + "
    "vec4(1.0, 0.0, 0.0, 0.0); }\n";

// Column x of the output shows one observed value, so one pass reports all uniforms.
const std::string uniformReport = R"(
uniform sampler2DRect backbuffer, tex0, tex1, tex2;
uniform vec2 size0, size1, size2, size, resolution, mouse;
uniform float time;
void main() {
    float column = floor(gl_FragCoord.x);
    vec4 c = vec4(time, 0.0, 0.0, 1.0);
    if (column == 0.0) c = texture2DRect(backbuffer, vec2(0.5));
    else if (column == 1.0) c = texture2DRect(tex0, vec2(0.5));
    else if (column == 2.0) c = texture2DRect(tex1, vec2(0.5));
    else if (column == 3.0) c = texture2DRect(tex2, vec2(0.5));
    else if (column == 4.0) c = vec4(size0, size1);
    else if (column == 5.0) c = vec4(size2, size);
    else if (column == 6.0) c = vec4(resolution, mouse);
    gl_FragColor = c;
}
)";

const std::string doesNotCompile = "void main() { gl_FragColor = missing; }\n";

class KelvraUpdateTest : public testing::Test {
protected:
    void SetUp() override {
        resetKitState();
        kitDetail::resetInputState();
        ofSetLogSink([](ofLogLevel, const std::string&) {});
    }
    void TearDown() override {
        ofSetLogSink(nullptr);
        kitDetail::resetInputState();
    }

    int sourceIndex() const {
        return static_cast<int>(effect.bufferPair.source - effect.bufferPair.buffers);
    }

    KelvraObject effect;
};

// The pair's role table: before the first swap since allocate the source is buffers[0],
// after the k-th one it is buffers[(k - 1) mod 2]; the destination is the other one.
int sourceAfterSwaps(int swaps) {
    return swaps == 0 ? 0 : (swaps - 1) % 2;
}

struct PairModel {
    std::array<float, 2> red{10, 20};
    int swaps = 0;

    void update(int passCount) {
        for (int pass = 0; pass < passCount; ++pass) {
            const int read = sourceAfterSwaps(swaps);
            red[1 - read] = red[read] + 1;
            ++swaps;
        }
        ++swaps;
    }
};

// An effect without a size has no framebuffers to run its passes on: updating it does
// nothing and says so once, and the effect works as usual once it is sized.
TEST_F(KelvraUpdateTest, UpdateBeforeAllocateDoesNothingAndWarnsOnce) {
    std::vector<std::string> warnings;
    ofSetLogSink([&](ofLogLevel level, const std::string& line) {
        if (level == OF_LOG_WARNING) warnings.push_back(line);
    });
    effect.setCode(countingProgram);
    effect.update();
    effect.update();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("update() before allocate()"), std::string::npos) << warnings[0];
    EXPECT_EQ(effect.bufferPair.swapCount, 0);

    effect.allocate(4, 2, GL_RGBA32F_ARB);
    PairModel model;
    fillTexels(effect.bufferPair.buffers[0], {model.red[0], 0, 0, 1});
    fillTexels(effect.bufferPair.buffers[1], {model.red[1], 0, 0, 1});
    effect.update();
    model.update(1);
    for (int b = 0; b < 2; ++b) {
        EXPECT_TRUE(everyTexelIs(effect.bufferPair.buffers[b], {model.red[b], 0, 0, 1})) << b;
    }
}

TEST_F(KelvraUpdateTest, EachPassReadsTheSourceAndWritesTheDestination) {
    for (int passCount : {0, 1, 2, 3}) {
        effect.setCode(countingProgram);
        effect.allocate(4, 2, GL_RGBA32F_ARB);
        effect.passCount = passCount;
        PairModel model;
        fillTexels(effect.bufferPair.buffers[0], {model.red[0], 0, 0, 1});
        fillTexels(effect.bufferPair.buffers[1], {model.red[1], 0, 0, 1});
        for (int update = 1; update <= 3; ++update) {
            effect.update();
            model.update(passCount);
            for (int b = 0; b < 2; ++b) {
                EXPECT_TRUE(everyTexelIs(effect.bufferPair.buffers[b], {model.red[b], 0, 0, 1}))
                    << "passes " << passCount << ", update " << update << ", buffer " << b;
            }
            EXPECT_EQ(effect.bufferPair.swapCount, model.swaps);
            EXPECT_EQ(sourceIndex(), sourceAfterSwaps(model.swaps));
        }
    }
}

TEST_F(KelvraUpdateTest, WithOnePassLaterUpdatesReadTheFirstOutput) {
    effect.setCode(countingProgram);
    effect.allocate(4, 2, GL_RGBA32F_ARB);
    fillTexels(effect.bufferPair.buffers[0], {10, 0, 0, 1});
    fillTexels(effect.bufferPair.buffers[1], {20, 0, 0, 1});
    effect.update();  // reads the first framebuffer, writes the second
    EXPECT_TRUE(everyTexelIs(effect.bufferPair.buffers[1], {11, 0, 0, 1}));
    for (int update = 2; update <= 4; ++update) {  // read the second, write the first
        effect.update();
        EXPECT_TRUE(everyTexelIs(effect.bufferPair.buffers[0], {12, 0, 0, 1})) << update;
        EXPECT_TRUE(everyTexelIs(effect.bufferPair.buffers[1], {11, 0, 0, 1})) << update;
        EXPECT_EQ(effect.bufferPair.source, &effect.bufferPair.buffers[1]);
        EXPECT_EQ(effect.bufferPair.destination, &effect.bufferPair.buffers[0]);
    }
}

GLint samplerUnit(const ofShader& program, const char* name) {
    GLint unit = -1;
    glGetUniformiv(program.getProgram(), glGetUniformLocation(program.getProgram(), name), &unit);
    return unit;
}

// Every value is a small whole number, a power-of-two fraction or a quotient rounded
// once to float by both sides, so the float framebuffer reproduces it exactly.
TEST_F(KelvraUpdateTest, APassSeesEveryUniformUnderItsName) {
    effect.fragmentCode = uniformReport;
    effect.allocate(4, 4, GL_RGBA32F_ARB);
    ASSERT_TRUE(effect.compiled);
    ASSERT_EQ(effect.inputCount, 3);
    const std::vector<Texel> inputColours = {
        {0.125f, 0.25f, 0.375f, 1}, {0.5f, 0.625f, 0.75f, 1}, {0.875f, 1, 0.0625f, 1}};
    for (int j = 0; j < 3; ++j) {
        effect.initFbo(effect.inputBuffers[j], 3 + j, 5 + j, GL_RGBA32F_ARB);
        fillTexels(effect.inputBuffers[j], inputColours[j]);
    }
    effect.allocate(8, 2);  // unchanged text: the inputs keep their own sizes
    const Texel backbuffer{0.5f, 0.25f, 0.125f, 1};
    fillTexels(effect.bufferPair.buffers[0], backbuffer);
    StoppedClock clock;
    clock.setElapsed(12.75);
    kitDetail::setMousePosition(-5, 700);  // outside the effect on both sides

    effect.update();

    const std::vector<Texel> expected = {backbuffer,
                                         inputColours[0],
                                         inputColours[1],
                                         inputColours[2],
                                         {3, 5, 4, 6},
                                         {5, 7, 8, 2},
                                         {8, 2, -5.f / 8.f, 700.f / 2.f},
                                         {12.75f, 0, 0, 1}};
    const std::vector<float> texels = readTexels(effect.bufferPair.buffers[1]);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) {
            const Texel t = texelAt(texels, 8, x, y);
            const Texel& e = expected[x];
            EXPECT_EQ(t.r, e.r) << x << ", " << y;
            EXPECT_EQ(t.g, e.g) << x << ", " << y;
            EXPECT_EQ(t.b, e.b) << x << ", " << y;
            EXPECT_EQ(t.a, e.a) << x << ", " << y;
        }
    }
    EXPECT_EQ(samplerUnit(effect.program, "backbuffer"), 0);
    EXPECT_EQ(samplerUnit(effect.program, "tex0"), 1);
    EXPECT_EQ(samplerUnit(effect.program, "tex1"), 2);
    EXPECT_EQ(samplerUnit(effect.program, "tex2"), 3);
}

// A program that did not build leaves the quad to fixed-function drawing, so its
// footprint is visible in flat grey: exactly the pixels in [0, w) x [0, h).
TEST_F(KelvraUpdateTest, ThePassQuadCoversTheGivenSizeOrTheEffectsOwn) {
    struct Case {
        float width, height;
        int coveredWidth, coveredHeight;
    };
    const Case cases[] = {{-1, -1, 6, 4}, {3, 2, 3, 2}, {-1, 2, 6, 2}, {3, -1, 3, 4}};
    effect.fragmentCode = doesNotCompile;
    effect.allocate(6, 4);
    const float grey = 150.f / 255.f;
    ofFbo& target = effect.bufferPair.buffers[0];
    for (const Case& c : cases) {
        target.begin();
        ofClear(0, 0);
        effect.renderFrame(c.width, c.height);
        target.end();
        const std::vector<float> texels = readTexels(target);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                const bool covered = x < c.coveredWidth && y < c.coveredHeight;
                const Texel t = texelAt(texels, 6, x, y);
                EXPECT_NEAR(t.r, covered ? grey : 0.f, 1e-6f) << c.width << " x " << c.height;
                EXPECT_EQ(t.a, covered ? 1.f : 0.f) << c.width << " x " << c.height;
            }
        }
    }
}

}  // namespace
