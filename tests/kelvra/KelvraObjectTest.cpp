/*
 * Checks how the effect sizes its framebuffers, fits its inputs to the tex names in the fragment
 * text, replaces its program, and opens and closes painting into an input. Most tests set the
 * text, allocate, fill the inputs with flat colours, run update and read the result back texel by
 * texel. Text assigned to fragmentCode before allocate is built by allocate, while setCode and
 * buildCode build at once and decide whether the new text is taken. The GL state and the kit's
 * style and log sink are shared by the whole process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "KelvraObject.h"
#include "KelvraTestSupport.h"
#include "detail/ofRenderTarget.h"

namespace {

constexpr Texel kOpaqueBlack{0, 0, 0, 1};
// Alpha tells the two blacks apart: a new input, or one that begin has just cleared, reads alpha
// 1, while a pass that covers no pixels leaves alpha 0.
constexpr Texel kTransparentBlack{0, 0, 0, 0};
constexpr Texel kWhite{1, 1, 1, 1};

// Rectangle textures take coordinates in texels, so vec2(0.5) is the centre of the first texel and
// the output is one flat colour. Adding all three inputs makes a lost one show in the sum.
const std::string threeSamplers =
    "uniform sampler2DRect tex0, tex1, tex2;\n"
    "void main() { gl_FragColor = texture2DRect(tex0, vec2(0.5)) + texture2DRect(tex1, "
    "vec2(0.5)) + texture2DRect(tex2, vec2(0.5)); }\n";
const std::string otherThreeSamplers =
    "uniform sampler2DRect tex0, tex1, tex2;\n"
    "void main() { gl_FragColor = texture2DRect(tex2, vec2(0.5)); }\n";
// Reads tex1 alone, so a correct output also shows that the second input reaches the second
// sampler.
const std::string twoSamplers =
    "uniform sampler2DRect tex0, tex1;\n"
    "void main() { gl_FragColor = texture2DRect(tex1, vec2(0.5)); }\n";
const std::string constantProgram = "void main() { gl_FragColor = vec4(0.5, 0.25, 0.125, 1.0); }\n";
// The undeclared name is also what BuildCodeSaysWhatTheBuildGave looks for in the build log, so
// change both together.
const std::string doesNotCompile = "void main() { gl_FragColor = missing; }\n";
// A shader without main compiles on its own but gives a program that cannot link.
const std::string compilesButDoesNotLink = "void helper() { gl_FragColor = vec4(0.2); }\n";

// Compared before and after a call, this shows a matrix pushed without a pop, or popped without a
// push.
GLint modelViewDepth() {
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

class KelvraObjectTest : public testing::Test {
protected:
    void SetUp() override {
        resetKitState();
        // Several tests fail a build on purpose; an empty sink keeps those messages out of the
        // test output.
        ofSetLogSink([](ofLogLevel, const std::string&) {});
    }
    // The sink is global and the one in SetCodeBuildsTheTextOnce refers to a local variable, so it
    // must be gone before another test logs anything.
    void TearDown() override { ofSetLogSink(nullptr); }

    // The first generic update after allocate writes the pair's second framebuffer.
    const ofFbo& firstUpdateOutput() const { return effect.bufferPair.buffers[1]; }

    // Built before SetUp and destroyed after TearDown, anew for each test.
    KelvraObject effect;
};

// The count looks for tex0, tex1 and so on as plain text and stops at the first one absent, with
// ten as the ceiling. For "tex0 tex10" it finds tex0, then tex1 inside tex10, then no tex2, which
// gives 2. Comments and longer names count as well.
TEST_F(KelvraObjectTest, InputCountFollowsTheConsecutiveNamesInTheText) {
    struct Case {
        const char* what;
        std::string text;
        int inputs;
    };
    // Holds no tex name itself, so what a case puts in front of it decides the count.
    const std::string main = "void main() { gl_FragColor = vec4(1.0); }\n";
    const Case cases[] = {
        {"no names", main, 0},
        {"tex0 to tex2", threeSamplers, 3},
        {"a gap after tex0", "// tex0 tex2\n" + main, 1},
        {"tex0 to tex9 and tex10",
         "// tex0 tex1 tex2 tex3 tex4 tex5 tex6 tex7 tex8 tex9 tex10\n" + main, 10},
        {"tex1 found inside tex10", "// tex0 tex10\n" + main, 2},
        {"tex0 only inside a comment", "/* uses tex0 */\n" + main, 1},
        {"tex0 at the end of a longer name", "float mytex0 = 1.0;\n" + main, 1},
    };
    effect.allocate(4, 3);
    for (const Case& c : cases) {
        effect.fragmentCode = c.text;
        effect.compileCode();
        EXPECT_EQ(effect.inputCount, c.inputs) << c.what;
    }
}

TEST_F(KelvraObjectTest, TheDefaultTextGivesNoInputsAndBuilds) {
    effect.allocate(4, 3);
    EXPECT_EQ(effect.inputCount, 0);
    EXPECT_TRUE(effect.compiled);
    EXPECT_EQ(effect.inputBuffers, nullptr);
}

TEST_F(KelvraObjectTest, NewTextWithAsManyInputsKeepsThemAndTheirPictures) {
    effect.fragmentCode = threeSamplers;
    effect.allocate(4, 3, GL_RGBA32F_ARB);
    ASSERT_EQ(effect.inputCount, 3);
    // The same address later means the array was not replaced; the shades 0.1, 0.2 and 0.3 then
    // show that no input was cleared or swapped.
    const ofFbo* inputs = effect.inputBuffers.get();
    for (int j = 0; j < 3; ++j) fillTexels(effect.inputBuffers[j], {0.1f * (j + 1), 0, 0, 1});

    EXPECT_TRUE(effect.setCode(otherThreeSamplers));
    EXPECT_EQ(effect.inputBuffers.get(), inputs);
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(everyTexelIs(effect.inputBuffers[j], {0.1f * (j + 1), 0, 0, 1})) << j;
    }
}

TEST_F(KelvraObjectTest, NewTextWithFewerInputsGivesNewOpaqueBlackOnes) {
    effect.fragmentCode = threeSamplers;
    effect.allocate(4, 3, GL_RGBA32F_ARB);
    // White beforehand, so an input carried over from the old array could not pass for a new black
    // one.
    for (int j = 0; j < 3; ++j) fillTexels(effect.inputBuffers[j], kWhite);

    EXPECT_TRUE(effect.setCode(twoSamplers));
    ASSERT_EQ(effect.inputCount, 2);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(effect.inputBuffers[j].getWidth(), 4.f);
        EXPECT_EQ(effect.inputBuffers[j].getHeight(), 3.f);
        EXPECT_TRUE(everyTexelIs(effect.inputBuffers[j], kOpaqueBlack)) << j;
    }
}

TEST_F(KelvraObjectTest, ANewSizeWithUnchangedTextKeepsTheInputsAsTheyWere) {
    effect.fragmentCode = threeSamplers;
    effect.allocate(4, 3, GL_RGBA32F_ARB);
    fillTexels(effect.inputBuffers[2], kWhite);

    // Inputs are refitted when their number changes, not when the size does: the pair becomes 8 by
    // 6 and the inputs stay 4 by 3.
    effect.allocate(8, 6);
    EXPECT_EQ(effect.bufferPair.buffers[0].getWidth(), 8.f);
    EXPECT_EQ(effect.bufferPair.buffers[1].getHeight(), 6.f);
    EXPECT_EQ(effect.inputBuffers[2].getWidth(), 4.f);
    EXPECT_EQ(effect.inputBuffers[2].getHeight(), 3.f);
    EXPECT_TRUE(everyTexelIs(effect.inputBuffers[2], kWhite));
}

TEST_F(KelvraObjectTest, SetTruncatesTheSizeAndKeepsThePosition) {
    // The fractions .7 and .2 are cut off, not rounded, giving 100 by 50, while x and y keep
    // theirs.
    effect.set(ofRectangle(3.5f, 2.25f, 100.7f, 50.2f));
    EXPECT_EQ(effect.x, 3.5f);
    EXPECT_EQ(effect.y, 2.25f);
    EXPECT_EQ(effect.width, 100.f);
    EXPECT_EQ(effect.height, 50.f);
    for (const ofFbo& buffer : effect.bufferPair.buffers) {
        EXPECT_EQ(buffer.getWidth(), 100.f);
        EXPECT_EQ(buffer.getHeight(), 50.f);
    }
}

// The effect keeps its size of 0 by 0 although its buffers fall back to the window's 640 by 480.
// The program would colour any pixel the pass covered, so transparent black means it covered none.
TEST_F(KelvraObjectTest, AZeroSizeGetsWindowSizedBuffersThatPassesLeaveCleared) {
    effect.setCode(constantProgram);
    effect.allocate(0, 0);
    EXPECT_EQ(effect.width, 0.f);
    EXPECT_EQ(effect.height, 0.f);
    EXPECT_EQ(firstUpdateOutput().getWidth(), 640.f);
    EXPECT_EQ(firstUpdateOutput().getHeight(), 480.f);
    effect.update();
    EXPECT_TRUE(everyTexelIs(firstUpdateOutput(), kTransparentBlack));
}

TEST_F(KelvraObjectTest, SetCodeWithTheCurrentTextChangesNothing) {
    effect.setCode(constantProgram);
    effect.allocate(4, 3);
    const GLuint program = effect.program.getProgram();
    // Set wrong by hand: a rebuild of this valid text would turn it back to true.
    effect.compiled = false;
    EXPECT_FALSE(effect.setCode(constantProgram));
    EXPECT_FALSE(effect.compiled);
    EXPECT_EQ(effect.program.getProgram(), program);
}

TEST_F(KelvraObjectTest, SetCodeWithTextThatDoesNotBuildKeepsTheOldProgramRunning) {
    effect.fragmentCode = threeSamplers;
    effect.allocate(4, 3, GL_RGBA32F_ARB);
    // Eighths and quarters are exact in binary, so three inputs add up to 0.375 and 0.75 without
    // rounding.
    for (int j = 0; j < 3; ++j) fillTexels(effect.inputBuffers[j], {0.125f, 0.25f, 0, 0});
    const ofFbo* inputs = effect.inputBuffers.get();

    EXPECT_FALSE(effect.setCode(doesNotCompile));
    EXPECT_FALSE(effect.compiled);
    EXPECT_EQ(effect.fragmentCode, threeSamplers);
    EXPECT_EQ(effect.inputCount, 3);
    EXPECT_EQ(effect.inputBuffers.get(), inputs);

    // The pass still runs the three-sampler program (sum of the inputs), drawn with the
    // grey that a failed build selects: the program ignores the draw colour.
    effect.update();
    EXPECT_TRUE(everyTexelIs(firstUpdateOutput(), {0.375f, 0.75f, 0, 0}));
}

TEST_F(KelvraObjectTest, SetCodeWithTextThatBuildsRefitsAndRebuildsButLeavesThePair) {
    effect.allocate(4, 3, GL_RGBA32F_ARB);
    // Marks the pair, since setCode reallocating it would wipe the white. The second buffer still
    // holds the opaque black that allocate gave it.
    fillTexels(effect.bufferPair.buffers[0], kWhite);

    EXPECT_TRUE(effect.setCode(twoSamplers));
    EXPECT_TRUE(effect.compiled);
    EXPECT_EQ(effect.fragmentCode, twoSamplers);
    EXPECT_EQ(effect.inputCount, 2);
    EXPECT_TRUE(everyTexelIs(effect.bufferPair.buffers[0], kWhite));
    EXPECT_TRUE(everyTexelIs(effect.bufferPair.buffers[1], kOpaqueBlack));

    fillTexels(effect.inputBuffers[1], {0.5f, 0.25f, 0.75f, 1});
    effect.update();
    EXPECT_TRUE(everyTexelIs(firstUpdateOutput(), {0.5f, 0.25f, 0.75f, 1}));
}

// The grey is the fixed-function colour of the quad, so an 8-bit framebuffer stores
// 150 exactly and reads it back as 150 / 255 up to float rounding.
TEST_F(KelvraObjectTest, TextThatDoesNotCompileDrawsFlatGrey) {
    effect.fragmentCode = doesNotCompile;
    effect.allocate(5, 4);
    EXPECT_FALSE(effect.compiled);
    effect.update();
    const float grey = 150.f / 255.f;
    EXPECT_TRUE(everyTexelIs(firstUpdateOutput(), {grey, grey, grey, 1}, 1e-6f));
}

TEST_F(KelvraObjectTest, TextThatCompilesButDoesNotLinkCountsAsBuilt) {
    effect.allocate(5, 4);
    EXPECT_TRUE(effect.setCode(compilesButDoesNotLink));
    EXPECT_TRUE(effect.compiled);
    effect.update();
    // White, not grey: the draw colour follows `compiled`, which is true here, and with no linked
    // program to run the quad shows that colour as it is.
    EXPECT_TRUE(everyTexelIs(firstUpdateOutput(), kWhite));
}

// The kit logs a link failure each time such a program is linked, so the count of those
// lines is the count of builds.
TEST_F(KelvraObjectTest, SetCodeBuildsTheTextOnce) {
    effect.allocate(5, 4);
    int linkFailures = 0;
    // Takes the place of the fixture's silent sink.
    ofSetLogSink([&linkFailures](ofLogLevel, const std::string& message) {
        if (message.find("failed to link") != std::string::npos) ++linkFailures;
    });
    EXPECT_TRUE(effect.setCode(compilesButDoesNotLink));
    EXPECT_EQ(linkFailures, 1);
}

TEST_F(KelvraObjectTest, BuildCodeSaysWhatTheBuildGave) {
    effect.allocate(4, 3);
    const KelvraBuild built = effect.buildCode(constantProgram);
    EXPECT_TRUE(built.taken && built.compiled && built.linked);
    EXPECT_EQ(built.log, "");
    EXPECT_TRUE(effect.program.isLoaded());

    // With linkedText a text has to link as well as compile before it is taken. By default
    // compiling is enough, as setCode shows with the same unlinkable text.
    const KelvraBuild broken = effect.buildCode(doesNotCompile, KelvraTake::linkedText);
    EXPECT_FALSE(broken.taken || broken.compiled || broken.linked);
    EXPECT_NE(broken.log.find("fragment shader failed to compile"), std::string::npos);
    EXPECT_NE(broken.log.find("missing"), std::string::npos);

    // Refused for not linking, the text leaves the effect as it was, `compiled` included.
    const GLuint running = effect.program.getProgram();
    const KelvraBuild unlinked = effect.buildCode(compilesButDoesNotLink, KelvraTake::linkedText);
    EXPECT_FALSE(unlinked.taken);
    EXPECT_TRUE(unlinked.compiled);
    EXPECT_FALSE(unlinked.linked);
    EXPECT_NE(unlinked.log.find("failed to link"), std::string::npos);
    EXPECT_TRUE(effect.compiled);
    EXPECT_EQ(effect.fragmentCode, constantProgram);
    EXPECT_EQ(effect.program.getProgram(), running);
    // The running program's constant, stored in 8 bits: each channel within 1/255.
    effect.update();
    EXPECT_TRUE(everyTexelIs(firstUpdateOutput(), {0.5f, 0.25f, 0.125f, 1}, 1.f / 255));

    // The effect already runs this text, so there is nothing to take, just as setCode returns
    // false for it.
    EXPECT_FALSE(effect.buildCode(constantProgram).taken);
}

TEST_F(KelvraObjectTest, SetTextureCopiesAPictureIntoOneInput) {
    effect.fragmentCode = threeSamplers;
    effect.allocate(4, 3, GL_RGBA32F_ARB);
    ofFbo picture;
    picture.allocate(4, 3, GL_RGBA32F_ARB);
    // Each channel differs, so a swapped pair would show.
    fillTexels(picture, {0.25f, 0.5f, 0.75f, 1});

    effect.setTexture(picture.getTextureReference(), 1);
    EXPECT_TRUE(everyTexelIs(effect.inputBuffers[1], {0.25f, 0.5f, 0.75f, 1}));
    EXPECT_TRUE(everyTexelIs(effect.inputBuffers[0], kOpaqueBlack));
    // The copy must not leave another draw colour behind for the caller's next drawing.
    EXPECT_EQ(ofGetStyle().color, ofColor(255));
}

TEST_F(KelvraObjectTest, InputNumbersOutsideTheRangeDoNothing) {
    effect.fragmentCode = threeSamplers;
    effect.allocate(4, 3, GL_RGBA32F_ARB);
    ofFbo picture;
    picture.allocate(4, 3, GL_RGBA32F_ARB);
    fillTexels(picture, kWhite);
    for (int j = 0; j < 3; ++j) fillTexels(effect.inputBuffers[j], {0.5f, 0, 0, 1});
    const GLuint window = kitDetail::getCurrentTarget().framebuffer;

    // With three inputs the valid numbers are 0 to 2, so these are the nearest ones outside at
    // either end.
    for (int n : {-1, 3}) {
        effect.setTexture(picture.getTextureReference(), n);

        // The colours 20, 30 and 40 tell the style levels apart. Had begin pushed a style, the pop
        // below would bring back 20 instead of 30; had end popped one, 40 would fall back to 30.
        ofSetColor(20);
        const GLint depth = modelViewDepth();
        effect.begin(n);
        EXPECT_EQ(kitDetail::getCurrentTarget().framebuffer, window) << n;
        EXPECT_EQ(modelViewDepth(), depth) << n;
        ofSetColor(30);
        ofPopStyle();  // with nothing pushed there is nothing to restore
        EXPECT_EQ(ofGetStyle().color, ofColor(30)) << n;

        ofPushStyle();
        ofSetColor(40);
        effect.end(n);
        EXPECT_EQ(ofGetStyle().color, ofColor(40)) << n;
        EXPECT_EQ(modelViewDepth(), depth) << n;
        // Removes the test's own push, so the next round again starts with nothing pushed.
        ofPopStyle();
    }
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(everyTexelIs(effect.inputBuffers[j], {0.5f, 0, 0, 1}));
}

TEST_F(KelvraObjectTest, ThePaintingBracketDrawsIntoAnInputAndRestoresStyleAndMatrix) {
    effect.fragmentCode = threeSamplers;
    effect.allocate(4, 3, GL_RGBA32F_ARB);
    fillTexels(effect.inputBuffers[2], kWhite);
    ofSetColor(20);
    const GLint depth = modelViewDepth();

    effect.begin(2);
    EXPECT_EQ(kitDetail::getCurrentTarget().framebuffer, effect.inputBuffers[2].getFbo());
    EXPECT_TRUE(everyTexelIs(effect.inputBuffers[2], kOpaqueBlack)) << "begin clears the input";
    ofSetColor(255, 0, 0);
    ofTranslate(1, 0);
    // The matrix puts the centre at (2, 1.5) with a radius of 5. The corners of the 4 by 3 input
    // are 2.5 away, so red covers every texel.
    ofEllipse(1, 1.5f, 10, 10);
    effect.end(2);

    EXPECT_EQ(kitDetail::getCurrentTarget().framebuffer, kitDetail::getWindowTarget().framebuffer);
    EXPECT_EQ(ofGetStyle().color, ofColor(20));
    EXPECT_EQ(modelViewDepth(), depth);
    EXPECT_TRUE(everyTexelIs(effect.inputBuffers[2], {1, 0, 0, 1}));
}

// Out of range there is nothing to give but a texture without storage; it must be the
// same harmless object every time and draw nothing.
TEST_F(KelvraObjectTest, GetInputTextureOutOfRangeGivesAnEmptyTextureThatDrawsNothing) {
    effect.fragmentCode = threeSamplers;
    effect.allocate(4, 3, GL_RGBA32F_ARB);
    // In range the result is the input's own texture, not a copy, so it follows whatever is
    // painted there.
    EXPECT_EQ(&effect.getInputTexture(1), &effect.inputBuffers[1].getTextureReference());

    const ofTexture& below = effect.getInputTexture(-1);
    const ofTexture& above = effect.getInputTexture(3);
    EXPECT_EQ(&below, &above);
    EXPECT_FALSE(below.isAllocated());

    ofFbo target;
    target.allocate(4, 3, GL_RGBA32F_ARB);
    target.begin();
    ofClear(0, 0);
    // Drawn over a target cleared to zero, where even one written pixel would differ.
    below.draw(0, 0);
    target.end();
    EXPECT_TRUE(everyTexelIs(target, kTransparentBlack));
}

}  // namespace
