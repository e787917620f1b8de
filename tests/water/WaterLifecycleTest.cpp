/*
 * Drives an ofxWater object on a live GL context from construction through loading, painting and
 * updating to destruction, and reads its framebuffers, the window and the drawing state back. A
 * test that needs a picture writes one to disk, hands it to loadBackground, then may paint between
 * begin and end or run update before comparing texels. Loading has to come first because it sizes
 * the framebuffers; without a picture the later calls are expected to leave nothing visible.
 * Texels are compared exactly, except where 8-bit picture values become floats. The log sink is
 * global, so tests that replace it put nullptr back themselves.
 */
#include <algorithm>
#include <cstring>

#include "WaterTestSupport.h"
#include "ofMain.h"
#include "ofQuad.h"
#include "ofxWaterPrograms.h"

namespace {

using WaterLifecycleTest = WaterTest;

// Every texel of the framebuffer holds this value.
void expectFilledWith(const ofFbo& fbo, waterModel::Rgba value, const char* what) {
    const std::vector<float> texels = readTexels(fbo);
    const int width = static_cast<int>(fbo.getWidth());
    const int height = static_cast<int>(fbo.getHeight());
    // The comparison is exact and covers the whole vector, so one texel that is off, or a wrong
    // number of texels, fails it. The expected size comes from the framebuffer itself; callers who
    // care about the size check it separately.
    EXPECT_EQ(texels, makeTexels(width, height, [&](int, int) { return value; })) << what;
}

void expectFloatFramebuffer(const ofFbo& fbo, int width, int height, const char* what) {
    EXPECT_EQ(fbo.getWidth(), width) << what;
    EXPECT_EQ(fbo.getHeight(), height) << what;
    // Heights can be negative or above 1, which a normalised 8-bit format would clamp, so the
    // format matters as much as the size.
    EXPECT_EQ(fbo.getTextureReference().getInternalFormat(), GL_RGBA32F_ARB) << what;
}

bool windowIsBlack() {
    const std::vector<unsigned char> window = readWindow();
    // Pixels are four bytes apart and the fourth, alpha, is skipped: a window cleared to black
    // counts as black whatever its alpha.
    for (size_t i = 0; i < window.size(); i += 4) {
        if (window[i] != 0 || window[i + 1] != 0 || window[i + 2] != 0) return false;
    }
    return true;
}

TEST_F(WaterLifecycleTest, ConstructionBuildsBothProgramsAndNoFramebuffers) {
    ofxWater water;
    EXPECT_TRUE(water.program.isLoaded());
    EXPECT_TRUE(water.renderProgram.isLoaded());
    EXPECT_EQ(water.fragmentCode, std::string(ofxWaterSimulationText));
    EXPECT_EQ(water.damping, 0.995f);
    EXPECT_EQ(water.passCount, 1);
    EXPECT_EQ(water.internalFormat, GL_RGBA32F_ARB);
    EXPECT_EQ(water.inputCount, 0);
    EXPECT_EQ(water.width, 0);
    EXPECT_EQ(water.height, 0);
    // The object is built before a picture size is known, so the pair has to stay unallocated
    // until loadBackground.
    EXPECT_FALSE(water.bufferPair.buffers[0].isAllocated());
    EXPECT_FALSE(water.bufferPair.buffers[1].isAllocated());
}

TEST_F(WaterLifecycleTest, ProgramTextsHaveTheirExactLengthsOnOneLine) {
    EXPECT_EQ(std::strlen(ofxWaterSimulationText), 528u);
    EXPECT_EQ(std::strlen(ofxWaterRenderText), 481u);
    // strchr gives a null pointer when the character is absent, so these two checks prove that
    // neither text holds a line break.
    EXPECT_EQ(std::strchr(ofxWaterSimulationText, '\n'), nullptr);
    EXPECT_EQ(std::strchr(ofxWaterRenderText, '\n'), nullptr);
}

TEST_F(WaterLifecycleTest, BeforeAnyPictureEveryOperationDoesNothing) {
    ofxWater water;
    ofSetColor(10, 20, 30, 255);
    water.begin();
    // Had begin() pushed the style, end() would bring this colour back to (10, 20, 30).
    ofSetColor(200);
    water.end();
    // The colour set between begin and end survives, which shows that end restored nothing because
    // begin had saved nothing.
    EXPECT_EQ(ofGetStyle().color, ofColor(200));
    water.update();
    water.draw(0, 0, -1, -1);
    water.draw(5, 5, 40, 30);
    EXPECT_EQ(water.inputCount, 0);
    EXPECT_FALSE(water.bufferPair.buffers[0].isAllocated());
    EXPECT_TRUE(windowIsBlack());
}

TEST_F(WaterLifecycleTest, LoadingSizesAllFiveFramebuffersAndKeepsThePicture) {
    const testPictures::RgbaPixels picture = writePicture("load.png", kWidth, kHeight);
    ofxWater water;
    water.loadBackground("load.png");
    EXPECT_EQ(water.width, kWidth);
    EXPECT_EQ(water.height, kHeight);
    EXPECT_TRUE(water.compiled);
    ASSERT_EQ(water.inputCount, 3);
    // Painting and the first update depend on these starting roles: source is buffer 0 and
    // destination is buffer 1.
    EXPECT_EQ(water.bufferPair.source, &water.bufferPair.buffers[0]);
    EXPECT_EQ(water.bufferPair.destination, &water.bufferPair.buffers[1]);
    const waterModel::Rgba opaqueBlack = {0, 0, 0, 1};
    const char* names[] = {"P0", "P1", "input 1", "input 2"};
    const ofFbo* blank[] = {&water.bufferPair.buffers[0], &water.bufferPair.buffers[1],
                            &water.inputBuffers[1], &water.inputBuffers[2]};
    // Input 0 is left out of this loop because it already holds the picture; the other four must
    // still show their opaque black clear.
    for (int i = 0; i < 4; ++i) {
        expectFloatFramebuffer(*blank[i], kWidth, kHeight, names[i]);
        expectFilledWith(*blank[i], opaqueBlack, names[i]);
    }
    expectFloatFramebuffer(water.inputBuffers[0], kWidth, kHeight, "input 0");
    // 8-bit channels reach the float framebuffer as c / 255; the GL's conversion may round
    // differently from the CPU's division by one unit in the last place, far below 1/255.
    const std::vector<float> input0 = readTexels(water.inputBuffers[0]);
    // The bytes are widened to floats from 0 to 255 first and scaled afterwards, so a channel of
    // 51 becomes 0.2.
    std::vector<float> expected(picture.rgba.begin(), picture.rgba.end());
    for (float& channel : expected) channel /= 255.f;
    EXPECT_LE(largestDifference(input0, expected), 1e-7f);
}

TEST_F(WaterLifecycleTest, PaintingGoesOnTopOfTheCurrentFieldAndLeavesTheStyleAsItWas) {
    writePicture("paint.png", kWidth, kHeight);
    ofxWater water;
    water.loadBackground("paint.png");
    ofSetColor(10, 20, 30, 255);
    GLfloat matrixBefore[16];
    // Taken before begin, so that the translation made inside the bracket shows up later if end
    // fails to undo it.
    glGetFloatv(GL_MODELVIEW_MATRIX, matrixBefore);
    water.begin();
    ofSetColor(255);
    ofNoFill();
    // Moves the unit quad drawn at (0, 0) onto texel (3, 4), which is where the field is expected
    // to be raised. It also changes the matrix, giving end something to restore.
    ofTranslate(3, 4);
    ofDrawTexturedQuad(0, 0, 1, 1, 0, 0, 0, 0);
    // Beyond the picture's size: outside the field, so nothing changes.
    ofDrawTexturedQuad(kWidth + 2, 1, 1, 1, 0, 0, 0, 0);
    water.end();
    EXPECT_EQ(ofGetStyle().color, ofColor(10, 20, 30, 255));
    EXPECT_EQ(ofGetStyle().fill, OF_FILLED);
    GLfloat matrixAfter[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrixAfter);
    EXPECT_TRUE(std::equal(matrixBefore, matrixBefore + 16, matrixAfter));
    // A second begin and end bracket, needed to show that opening one keeps what an earlier one
    // painted.
    paintTexel(water, 5, 6);
    // Both dabs are there: the bracket does not clear the field.
    const std::vector<float> field = readTexels(water.bufferPair.buffers[0]);
    EXPECT_EQ(field, makeField(kWidth, kHeight, [](int x, int y) {
                  return (x == 3 && y == 4) || (x == 5 && y == 6) ? 1.f : 0.f;
              }));
}

TEST_F(WaterLifecycleTest, APictureThatCannotBeLoadedLeavesTheEffectEmpty) {
    std::vector<std::string> errors;
    // The lambda holds errors by reference, so it must be uninstalled before that vector goes out
    // of scope. Lines below error level are ignored and do not affect the count.
    ofSetLogSink([&](ofLogLevel level, const std::string& line) {
        if (level >= OF_LOG_ERROR) errors.push_back(line);
    });
    ofxWater water;
    water.loadBackground("no-such-picture.png");
    ofSetLogSink(nullptr);
    // An assertion rather than an expectation, because the next line indexes errors[0] and must
    // not run on an empty vector.
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_EQ(errors[0], "Couldn't load image from no-such-picture.png");
    EXPECT_EQ(water.width, 0);
    EXPECT_EQ(water.height, 0);
    paintTexel(water, 3, 3);
    water.update();
    water.draw(0, 0, -1, -1);
    EXPECT_TRUE(windowIsBlack());
    // Zero-sized passes leave the bounce map as allocation cleared it.
    const ofFbo& bounceMap = water.inputBuffers[1];
    expectFilledWith(bounceMap, {0, 0, 0, 1}, "input 1");
}

struct SecondPicture {
    const char* label;
    const char* name;
    int width;
    int height;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SecondPicture& c, std::ostream* out) {
    *out << c.label;
}

// Combines the shared water fixture with gtest's parameter interface, which is what makes GetParam
// available in the test body.
class SecondPictureTest : public WaterTest, public testing::WithParamInterface<SecondPicture> {};

TEST_P(SecondPictureTest, KeepsTheInputsOfTheFirstAndDrawsOverInputZero) {
    const SecondPicture second = GetParam();
    const testPictures::RgbaPixels first = writePicture("first.png", kWidth, kHeight);
    const testPictures::RgbaPixels next = writePicture(second.name, second.width, second.height);
    ofxWater water;
    water.loadBackground("first.png");
    water.loadBackground(second.name);
    EXPECT_EQ(water.width, second.width);
    EXPECT_EQ(water.height, second.height);
    // The inputs keep the first picture's size even though width and height now follow the second;
    // only the pair is resized.
    for (int i = 0; i < 3; ++i) {
        expectFloatFramebuffer(water.inputBuffers[i], kWidth, kHeight, "input");
    }
    expectFloatFramebuffer(water.bufferPair.buffers[0], second.width, second.height, "P0");
    expectFloatFramebuffer(water.bufferPair.buffers[1], second.width, second.height, "P1");
    expectFilledWith(water.bufferPair.buffers[0], {0, 0, 0, 1}, "P0");
    // The pair starts over with the new size, so its source is buffer 0 again, as after a first
    // load.
    EXPECT_EQ(water.bufferPair.source, &water.bufferPair.buffers[0]);

    // Input 2 receives its picture only from an update, so this must run before the two reads
    // below. The field is still flat, so the render shifts and shades nothing.
    water.update();
    const std::vector<float> input0 = readTexels(water.inputBuffers[0]);
    const std::vector<float> rendered = readTexels(water.inputBuffers[2]);
    // Where the second picture covers input 0 it shows, elsewhere the first stays; the
    // render covers only the second picture's size and leaves the rest of its clear.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // With the 19 by 13 picture, texel (18, 12) is covered and (19, 12) is not. The loop
            // stays within the inputs' size, so parts of a larger picture beyond it are not
            // compared.
            const bool covered = x < second.width && y < second.height;
            const testPictures::RgbaPixels& shown = covered ? next : first;
            // Each picture is packed with its own row length, so the index uses the width of the
            // one shown. In the 19 texel wide picture, (2, 1) starts at (1 * 19 + 2) * 4 = 84.
            const size_t at = (static_cast<size_t>(y) * shown.width + x) * 4;
            const Texel picture = texelAt(input0, kWidth, x, y);
            EXPECT_NEAR(picture.r, shown.rgba[at] / 255.f, 1e-7f) << x << "," << y;
            EXPECT_NEAR(picture.b, shown.rgba[at + 2] / 255.f, 1e-7f) << x << "," << y;
            const Texel out = texelAt(rendered, kWidth, x, y);
            // Flat water passes the picture through unchanged, so green must match input 0
            // exactly. Outside the rendered area both green and alpha are 0, which means input 2
            // is cleared to transparent black, unlike the opaque black used at loading.
            EXPECT_EQ(out.g, covered ? picture.g : 0.f) << x << "," << y;
            EXPECT_EQ(out.a, covered ? 1.f : 0.f) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SecondPictureTest,
                         testing::Values(SecondPicture{"Smaller", "smaller.png", 19, 13},
                                         SecondPicture{"Larger", "larger.png", 50, 40}),
                         [](const testing::TestParamInfo<SecondPicture>& info) {
                             // The label becomes the last part of the test's name, so it must be
                             // unique within the suite and made of letters, digits or underscores.
                             return std::string(info.param.label);
                         });

TEST_F(WaterLifecycleTest, DestructionReleasesTheProgramsAndFramebuffers) {
    writePicture("release.png", kWidth, kHeight);
    GLuint renderProgram = 0, simulationProgram = 0, bounceMap = 0, pairTexture = 0;
    {
        // The inner block ends this object's life while the GL context is still there to be asked
        // about the names. They are copied out first, since the object cannot be queried
        // afterwards.
        ofxWater water;
        water.loadBackground("release.png");
        renderProgram = water.renderProgram.getProgram();
        simulationProgram = water.program.getProgram();
        bounceMap = water.inputBuffers[1].getFbo();
        pairTexture = water.bufferPair.buffers[1].getTextureReference().getTextureId();
        // Proves that the names were live before destruction. Without it a name of 0 would satisfy
        // the checks below, as GL reports 0 as no object.
        ASSERT_TRUE(glIsProgram(renderProgram));
        ASSERT_TRUE(glIsFramebuffer(bounceMap));
    }
    EXPECT_FALSE(glIsProgram(renderProgram));
    EXPECT_FALSE(glIsProgram(simulationProgram));
    EXPECT_FALSE(glIsFramebuffer(bounceMap));
    EXPECT_FALSE(glIsTexture(pairTexture));
}

}  // namespace

// What a recorder asks before it records a frame that would otherwise be black.
TEST_F(WaterLifecycleTest, IsReadyOnlyWithAPictureAndEveryFramebuffer) {
    writePicture("ready.png", kWidth, kHeight);
    ofxWater water;
    EXPECT_FALSE(water.isReady()) << "before any picture";
    // Swallows the error line that the failed load is expected to log.
    ofSetLogSink([](ofLogLevel, const std::string&) {});
    water.loadBackground("no-such-picture.png");
    ofSetLogSink(nullptr);
    EXPECT_FALSE(water.isReady()) << "after a picture that cannot be loaded";
    // The same object is reused, so this also shows that a failed load does not prevent a later
    // one from succeeding.
    water.loadBackground("ready.png");
    EXPECT_TRUE(water.isReady()) << "with its picture";
    // Replaces one framebuffer with an unallocated one while the picture and its size stay in
    // place, so isReady has to look at the framebuffers and not just at whether a load succeeded.
    water.inputBuffers[2] = ofFbo();
    EXPECT_FALSE(water.isReady()) << "without the rendered picture's framebuffer";
}
