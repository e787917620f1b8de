#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "KelvraPassGraph.h"

namespace {

constexpr int kWidth = 3, kHeight = 2;

KelvraPassInput bufferInput(const std::string& uniform, const std::string& buffer,
                            KelvraPassInput::Source source = KelvraPassInput::Source::Buffer) {
    KelvraPassInput input;
    input.uniform = uniform;
    input.source = source;
    input.buffer = buffer;
    return input;
}

// "counter" adds 1 to red and the texel's column to green every frame, reading its own
// previous frame; "report" runs after it, reading the counter's newest output and the
// counter's frame before, and the picture by reference.
std::vector<KelvraPass> counterAndReport() {
    KelvraPass counter;
    counter.name = "counter";
    counter.internalFormat = GL_RGBA32F;
    counter.text =
        "uniform sampler2DRect self;\n"
        "void main() {\n"
        "    vec4 previous = texture2DRect(self, gl_TexCoord[0].st);\n"
        "    gl_FragColor = previous + vec4(1.0, floor(gl_FragCoord.x), 0.0, 0.0);\n"
        "}\n";
    counter.inputs = {bufferInput("self", "counter")};
    KelvraPass report;
    report.name = "report";
    report.internalFormat = GL_RGBA32F;
    report.text =
        "uniform sampler2DRect now;\n"
        "uniform sampler2DRect before;\n"
        "uniform sampler2DRect picture;\n"
        "uniform vec2 pictureSize;\n"
        "void main() {\n"
        "    vec2 p = gl_TexCoord[0].st;\n"
        "    gl_FragColor = vec4(2.0 * texture2DRect(now, p).r, texture2DRect(now, p).g,\n"
        "                        texture2DRect(before, p).r,\n"
        "                        texture2DRect(picture, p).r + pictureSize.x);\n"
        "}\n";
    KelvraPassInput picture;
    picture.uniform = "picture";
    picture.source = KelvraPassInput::Source::Picture;
    picture.sizeUniform = "pictureSize";
    report.inputs = {bufferInput("now", "counter"),
                     bufferInput("before", "counter", KelvraPassInput::Source::PreviousFrame),
                     picture};
    return {counter, report};
}

class KelvraPassGraphTest : public testing::Test {
protected:
    void SetUp() override {
        headlessWindow();
        resetKitState();
    }
};

// Every value is a small whole number in a 32-bit float framebuffer, so the GPU's results
// are exact and compared for equality.
TEST_F(KelvraPassGraphTest, PassesReadTheirOwnPreviousFrameAndEachOthersNewestOutputEveryFrame) {
    ofFbo picture;
    picture.allocate(kWidth, kHeight, GL_RGBA32F);
    writeTexels(picture, std::vector<float>(kWidth * kHeight * 4, 0.25f));
    KelvraPassGraph graph;
    ASSERT_TRUE(graph.setPasses(counterAndReport()));
    graph.setPictures({&picture.getTextureReference()});
    graph.allocate(kWidth, kHeight);
    // A chained graph reads the first one's output by reference, adding 100 to blue.
    KelvraPassGraph chained;
    KelvraPass add;
    add.name = "add";
    add.internalFormat = GL_RGBA32F;
    add.text =
        "uniform sampler2DRect first;\n"
        "void main() { gl_FragColor = texture2DRect(first, gl_TexCoord[0].st) + "
        "vec4(0.0, 0.0, 100.0, 0.0); }\n";
    KelvraPassInput first;
    first.uniform = "first";
    first.source = KelvraPassInput::Source::Graph;
    first.graph = &graph;
    add.inputs = {first};
    ASSERT_TRUE(chained.setPasses({add}));
    chained.allocate(kWidth, kHeight);
    for (int frame = 1; frame <= 5; ++frame) {
        graph.update();
        chained.update();
        const std::vector<float> report = readTexels(graph.getOutputTexture());
        const std::vector<float> chain = readTexels(chained.getOutputTexture());
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                SCOPED_TRACE("frame " + std::to_string(frame) + " texel " + std::to_string(x) +
                             "," + std::to_string(y));
                const Texel t = texelAt(report, kWidth, x, y);
                EXPECT_EQ(t.r, 2.0f * frame);
                EXPECT_EQ(t.g, static_cast<float>(frame * x));
                EXPECT_EQ(t.b, static_cast<float>(frame - 1));
                EXPECT_EQ(t.a, 0.25f + kWidth);
                EXPECT_EQ(texelAt(chain, kWidth, x, y).b, frame - 1 + 100.0f);
            }
        }
    }
    graph.clear();
    graph.update();
    EXPECT_EQ(texelAt(readTexels(graph.getOutputTexture()), kWidth, 0, 0).r, 2.0f);
}

// A pass run three times an update advances three steps, each run reading the one before;
// an opaque start gives alpha 1 from the first frame on, after clear() too.
TEST_F(KelvraPassGraphTest, RunsOfAPersistentPassEachReadTheRunBeforeFromAnOpaqueStart) {
    std::vector<KelvraPass> passes = counterAndReport();
    passes.pop_back();
    passes[0].runs = 3;
    passes[0].opaqueStart = true;
    KelvraPassGraph graph;
    ASSERT_TRUE(graph.setPasses(passes));
    EXPECT_FALSE(graph.isReady()) << "no storage before allocate";
    graph.allocate(kWidth, kHeight);
    EXPECT_TRUE(graph.isReady());
    EXPECT_EQ(graph.framebufferCount(), 2);
    EXPECT_EQ(graph.missingFramebuffers(), 0);
    for (int frame = 1; frame <= 2; ++frame) {
        graph.update();
        const std::vector<float> texels = readTexels(graph.getOutputTexture());
        for (int x = 0; x < kWidth; ++x) {
            const Texel t = texelAt(texels, kWidth, x, 1);
            EXPECT_EQ(t.r, 3.0f * frame);
            EXPECT_EQ(t.g, 3.0f * frame * x);
            EXPECT_EQ(t.a, 1.0f);
        }
    }
    graph.clear();
    graph.update();
    const Texel restarted = texelAt(readTexels(graph.getOutputTexture()), kWidth, 2, 0);
    EXPECT_EQ(restarted.r, 3.0f);
    EXPECT_EQ(restarted.a, 1.0f);
}

TEST_F(KelvraPassGraphTest, APassThatDoesNotBuildKeepsTheGraphAsItWasAndIsNamed) {
    KelvraPassGraph graph;
    ASSERT_TRUE(graph.setPasses(counterAndReport()));
    std::vector<KelvraPass> broken = counterAndReport();
    broken[1].text = "void main() { oops; }\n";
    int failed = -1;
    EXPECT_FALSE(graph.setPasses(broken, &failed));
    EXPECT_EQ(failed, 1);
    ASSERT_EQ(graph.getPasses().size(), 2u);
    EXPECT_EQ(graph.getPasses()[1].name, "report");
    EXPECT_NE(graph.getPasses()[1].text, broken[1].text);
}

}  // namespace

struct WrapCase {
    const char* label;
    GLenum wrap;
    // The picture's texel a read at texel coordinate i + 0.5 of a 4-texel side lands on.
    int (*texel)(int i, int side);
};

void PrintTo(const WrapCase& wrapCase, std::ostream* out) {
    *out << wrapCase.label;
}

class KelvraPassGraphWrapTest : public KelvraPassGraphTest,
                                public testing::WithParamInterface<WrapCase> {};

// A 4 x 2 picture read at three times its size by a 2-D sampler of nearest filtering: each
// output texel's centre reads one picture texel exactly, so the float output equals the
// CPU model's texel exactly.
TEST_P(KelvraPassGraphWrapTest, ATiledReadIsThePictureRepeatedClampedOrMirrored) {
    constexpr int kSide = 4, kRows = 2, kTimes = 3;
    ofFbo picture;
    picture.allocate(kSide, kRows, GL_RGBA32F, 0, GL_TEXTURE_2D);
    std::vector<float> texels;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kSide; ++x) texels.insert(texels.end(), {float(x), float(y), 0, 1});
    }
    writeTexels(picture, texels);
    KelvraPass tiled;
    tiled.name = "tiled";
    tiled.internalFormat = GL_RGBA32F;
    tiled.textureTarget = GL_TEXTURE_2D;
    tiled.text =
        "#version 330\n"
        "uniform sampler2D picture;\n"
        "out vec4 color;\n"
        "void main() { color = texture(picture, gl_FragCoord.xy / vec2(textureSize(picture, 0))); "
        "}\n";
    KelvraPassInput input;
    input.uniform = "picture";
    input.source = KelvraPassInput::Source::Picture;
    input.sampling.minifying = input.sampling.magnifying = GL_NEAREST;
    input.sampling.wrapS = input.sampling.wrapT = GetParam().wrap;
    tiled.inputs = {input};
    KelvraPassGraph graph;
    ASSERT_TRUE(graph.setPasses({tiled}));
    graph.setPictures({&picture.getTextureReference()});
    graph.allocate(kSide * kTimes, kRows * kTimes);
    graph.update();
    const std::vector<float> out = readTexels(graph.getOutputTexture());
    for (int y = 0; y < kRows * kTimes; ++y) {
        for (int x = 0; x < kSide * kTimes; ++x) {
            const Texel t = texelAt(out, kSide * kTimes, x, y);
            EXPECT_EQ(t.r, GetParam().texel(x, kSide)) << x << "," << y;
            EXPECT_EQ(t.g, GetParam().texel(y, kRows)) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wraps, KelvraPassGraphWrapTest,
    testing::Values(WrapCase{"Repeat", GL_REPEAT, [](int i, int side) { return i % side; }},
                    WrapCase{"Clamp", GL_CLAMP_TO_EDGE,
                             [](int i, int side) { return i < side ? i : side - 1; }},
                    WrapCase{"Mirror", GL_MIRRORED_REPEAT,
                             [](int i, int side) {
                                 const int inPeriod = i % (2 * side);
                                 return inPeriod < side ? inPeriod : 2 * side - 1 - inPeriod;
                             }}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.label); });
