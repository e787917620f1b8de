#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "HeadlessGL.h"
#include "KelvraPassGraph.h"
#include "ofQuad.h"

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

ofShader builtProgram(const std::string& text) {
    ofShader program;
    program.setupShaderFromSource(GL_FRAGMENT_SHADER, text);
    program.linkProgram();
    return program;
}

ofFbo filledFramebuffer(float value) {
    ofFbo fbo;
    fbo.allocate(kWidth, kHeight, GL_RGBA32F);
    writeTexels(fbo, std::vector<float>(kWidth * kHeight * 4, value));
    return fbo;
}

KelvraPassInput pictureInput(const std::string& uniform, int picture) {
    KelvraPassInput input;
    input.uniform = uniform;
    input.picture = picture;
    return input;
}

// Lent passes write their owners' framebuffers, in order, each read as a picture the owner
// points where it likes; the observer sees each run begin and end. Values are small whole
// numbers in float framebuffers: exact.
TEST_F(KelvraPassGraphTest, LentPassesWriteTheirOwnersFramebuffersInOrder) {
    ofFbo picture = filledFramebuffer(3.f), other = filledFramebuffer(5.f);
    ofFbo first = filledFramebuffer(0.f), second = filledFramebuffer(0.f);
    const ofShader plusOne = builtProgram(
        "uniform sampler2DRect in0;\n"
        "void main() { gl_FragColor = texture2DRect(in0, gl_TexCoord[0].st) + 1.0; }\n");
    const ofShader doubled = builtProgram(
        "uniform sampler2DRect in0;\n"
        "void main() { gl_FragColor = 2.0 * texture2DRect(in0, gl_TexCoord[0].st); }\n");
    std::vector<KelvraLentPass> lent(2);
    lent[0].pass.name = "plusOne";
    lent[0].pass.inputs = {pictureInput("in0", 0)};
    lent[0].program = &plusOne;
    lent[0].target = &first;
    lent[1].pass.name = "doubled";
    lent[1].pass.inputs = {pictureInput("in0", 1)};
    lent[1].program = &doubled;
    lent[1].target = &second;
    KelvraPassGraph graph;
    graph.setLentPasses(std::move(lent));
    graph.setPictures({&picture.getTextureReference(), &first.getTextureReference()});
    std::vector<std::pair<int, bool>> observed;
    graph.setPassObserver([&](int pass, bool finished) { observed.emplace_back(pass, finished); });
    EXPECT_TRUE(graph.isReady());
    graph.update();
    EXPECT_EQ(texelAt(readTexels(first), kWidth, 2, 1).r, 4.f);
    EXPECT_EQ(texelAt(readTexels(second), kWidth, 2, 1).r, 8.f);
    const std::vector<std::pair<int, bool>> order = {{0, false}, {0, true}, {1, false}, {1, true}};
    EXPECT_EQ(observed, order);
    // Re-pointed in place, the second pass reads another framebuffer; the first is left out.
    graph.setPicture(1, &other.getTextureReference());
    graph.setRuns(0, 0);
    graph.update();
    EXPECT_EQ(texelAt(readTexels(first), kWidth, 0, 0).r, 4.f);
    EXPECT_EQ(texelAt(readTexels(second), kWidth, 0, 0).r, 10.f);
}

struct OverwriteCase {
    const char* label;
    bool overwrites;
    // Red of the drawn column 0 (4 at alpha 0.5) and of the undrawn column 1, over a
    // framebuffer that held 7 everywhere, under alpha blending.
    float drawnRed;
    float undrawnRed;
};

void PrintTo(const OverwriteCase& overwriteCase, std::ostream* out) {
    *out << overwriteCase.label;
}

class KelvraPassGraphOverwriteTest : public KelvraPassGraphTest,
                                     public testing::WithParamInterface<OverwriteCase> {};

// A pass that overwrites is neither cleared nor blended: what it does not draw stays, what
// it draws is its value as it is. Otherwise the buffer is cleared and the application's
// blending mixes the value with the clear's black. drawPass puts the same values into the
// target being drawn into, unblended, at the place given.
TEST_P(KelvraPassGraphOverwriteTest, AnOverwritingPassIsNeitherClearedNorBlended) {
    ofFbo target = filledFramebuffer(7.f), window = filledFramebuffer(7.f);
    const ofShader half =
        builtProgram("void main() { gl_FragColor = vec4(4.0, 0.0, 0.0, 0.5); }\n");
    std::vector<KelvraLentPass> lent(1);
    lent[0].pass.name = "column";
    lent[0].pass.overwrites = GetParam().overwrites;
    lent[0].program = &half;
    lent[0].target = &target;
    KelvraPassGraph graph;
    graph.setLentPasses(std::move(lent));
    graph.setStyle(KelvraPassStyle::application);
    graph.setPassDraw([](int, float, float h) { ofDrawTexturedQuad(0, 0, 1, h, 0, 0, 1, h); });
    int observed = 0;
    graph.setPassObserver([&](int, bool) { ++observed; });
    ofEnableAlphaBlending();
    graph.update();
    EXPECT_EQ(ofGetStyle().blendingMode, OF_BLENDMODE_ALPHA) << "the application's blending";
    const std::vector<float> written = readTexels(target);
    EXPECT_EQ(texelAt(written, kWidth, 0, 1).r, GetParam().drawnRed);
    EXPECT_EQ(texelAt(written, kWidth, 1, 1).r, GetParam().undrawnRed);
    window.begin();
    graph.drawPass(0, 1, 0);
    window.end();
    const std::vector<float> drawn = readTexels(window);
    EXPECT_EQ(texelAt(drawn, kWidth, 0, 0).r, 7.f);
    EXPECT_EQ(texelAt(drawn, kWidth, 1, 0).r, 4.f);
    EXPECT_EQ(texelAt(drawn, kWidth, 1, 0).a, 0.5f);
    EXPECT_EQ(texelAt(drawn, kWidth, 2, 0).r, 7.f);
    EXPECT_EQ(ofGetStyle().blendingMode, OF_BLENDMODE_ALPHA);
    EXPECT_EQ(observed, 4);
}

INSTANTIATE_TEST_SUITE_P(Writes, KelvraPassGraphOverwriteTest,
                         testing::Values(OverwriteCase{"Overwrites", true, 4.f, 7.f},
                                         OverwriteCase{"ClearedAndBlended", false, 2.f, 0.f}),
                         [](const testing::TestParamInfo<OverwriteCase>& info) {
                             return std::string(info.param.label);
                         });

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
