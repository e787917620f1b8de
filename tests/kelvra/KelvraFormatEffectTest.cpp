#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "KelvraFormatEffect.h"
#include "KelvraProgramReader.h"

namespace {

constexpr int kWidth = 4, kHeight = 3;

KelvraProgramSource frameworkSource(const std::string& text) {
    KelvraProgramSource source;
    std::string error;
    EXPECT_TRUE(kelvraReadProgram("counter.frag", text, source, error)) << error;
    EXPECT_EQ(source.format, KelvraProgramFormat::Framework);
    return source;
}

// Adds `step` to red on every run, from its own newest output; green is the frame, blue
// what picture 0 holds, alpha what the backbuffer's alpha was.
std::string counterProgram(float step) {
    return "uniform sampler2DRect backbuffer;\n"
           "uniform sampler2DRect tex0;\n"
           "uniform float frame;\n"
           "void main() {\n"
           "    vec4 previous = texture2DRect(backbuffer, gl_TexCoord[0].st);\n"
           "    gl_FragColor = vec4(previous.r + " +
           std::to_string(step) +
           ", frame, texture2DRect(tex0, gl_TexCoord[0].st).r, previous.a);\n"
           "}\n";
}

class KelvraFormatEffectFrameworkTest : public testing::Test {
protected:
    void SetUp() override {
        headlessWindow();
        resetKitState();
    }
};

// A program on the framework's contract is one persistent pass: every run reads the run
// before from an opaque black start, its picture is a canvas of the effect's size, and a
// new program continues from the running frame. Small whole numbers in a float
// framebuffer, so the values are exact.
TEST_F(KelvraFormatEffectFrameworkTest,
       FrameworkProgramsRunAsOnePersistentPassThatANewBuildContinues) {
    KelvraFormatEffect effect;
    effect.setFrameworkPasses(3);
    effect.setFrameworkFormat(GL_RGBA32F);
    std::vector<std::string> messages;
    ASSERT_TRUE(effect.load(frameworkSource(counterProgram(1)), messages));
    EXPECT_FALSE(effect.isReady()) << "no storage before allocate";
    effect.allocate(kWidth, kHeight);
    EXPECT_TRUE(effect.isReady());
    EXPECT_EQ(effect.framebufferCount(), 3);  // the pass's pair and one canvas
    ASSERT_TRUE(effect.picturesAreCanvases());
    EXPECT_TRUE(effect.takeNewCanvases());
    effect.beginPicture(0);
    ofClear(5, 255);  // what is drawn into the canvas: red 5/255
    effect.endPicture(0);

    effect.update(KelvraFrameState{});
    effect.update(KelvraFrameState{});
    Texel t = texelAt(readTexels(effect.graph().getOutputTexture()), kWidth, 1, 2);
    EXPECT_EQ(t.r, 6.0f) << "three runs an update, each reading the one before";
    EXPECT_EQ(t.g, 1.0f) << "frame counts updates";
    EXPECT_EQ(t.a, 1.0f) << "an opaque black start";
    EXPECT_EQ(t.b, 5 / 255.0f);

    ASSERT_TRUE(effect.load(frameworkSource(counterProgram(10)), messages));
    EXPECT_FALSE(effect.takeNewCanvases()) << "as many inputs: the canvases stay";
    effect.update(KelvraFrameState{});
    t = texelAt(readTexels(effect.graph().getOutputTexture()), kWidth, 3, 0);
    EXPECT_EQ(t.r, 36.0f) << "the new program continues from the running frame";
    EXPECT_EQ(t.g, 2.0f);
    EXPECT_EQ(t.b, 5 / 255.0f);

    effect.restart();
    effect.update(KelvraFrameState{});
    t = texelAt(readTexels(effect.graph().getOutputTexture()), kWidth, 0, 0);
    EXPECT_EQ(t.r, 30.0f);
    EXPECT_EQ(t.g, 0.0f);
    EXPECT_EQ(t.a, 1.0f);
}

}  // namespace
