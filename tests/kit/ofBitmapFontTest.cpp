/*
 * Draws bitmap text through the GL into a headless window, reads the pixels back and compares them
 * with a picture computed on the CPU from the same glyph table. The usual path is a state reset, a
 * few kit calls that set colour or blending, one draw, then readWindow and cpuCoverage meeting in
 * expectPicture. Other checks cover the glyph table itself, the GL state a draw leaves behind, and
 * drawing in a second GL context. That last check runs in a child process and reports through its
 * standard output, which the parent compares as text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "HeadlessGL.h"
#include "detail/ofBitmapFontData.h"
#include "ofMain.h"

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// These 35 and 66 characters, drawn from x = 15 in 8-pixel cells, end at columns 294 and 542, so
// both fit in the 640-pixel window without clipping.
const std::string pressText = "Press any key to view the bouncemap";
const std::string releaseText =
    "Release the key to view the mapped background ussing the bouncemap";

struct Rgb {
    int r, g, b;
};

// Which window pixels a text anchored at (x, y) covers, worked out straight from the glyph
// table: cell i starts at column x + 8 i, its top row is 11 rows above the anchor row, and
// only the printable characters ' ' to '~' have glyphs.
std::vector<bool> cpuCoverage(const std::string& text, int x, int y) {
    std::vector<bool> covered(kWindowWidth * kWindowHeight, false);
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char character = static_cast<unsigned char>(text[i]);
        // A skipped byte still uses up its index i, so its cell stays blank and later characters
        // keep their columns.
        if (character < 32 || character > 126) continue;
        const std::uint8_t* rows = kitDetail::bitmapFontData::glyphRows[character - 32];
        for (int row = 0; row < 14; ++row) {
            for (int column = 0; column < 8; ++column) {
                // The high bit is the leftmost column: a row byte of 0x81 would light columns 0
                // and 7 of the cell.
                if ((rows[row] & (0x80 >> column)) == 0) continue;
                const int px = x + 8 * static_cast<int>(i) + column, py = y - 11 + row;
                // Clips pixel by pixel, so text partly outside the window keeps its visible part
                // and never writes beyond the vector or wraps into a neighbouring row.
                if (px >= 0 && px < kWindowWidth && py >= 0 && py < kWindowHeight) {
                    covered[py * kWindowWidth + px] = true;
                }
            }
        }
    }
    return covered;
}

// The window is four bytes per pixel with the top row first, the same row order as cpuCoverage.
// There is no bounds check, and the pointer lasts only as long as the vector's storage.
const unsigned char* pixelAt(const std::vector<unsigned char>& window, int x, int y) {
    return &window[(static_cast<size_t>(y) * kWindowWidth + x) * 4];
}

bool isLit(const std::vector<unsigned char>& window, int x, int y, Rgb background) {
    const unsigned char* p = pixelAt(window, x, y);
    return p[0] != background.r || p[1] != background.g || p[2] != background.b;
}

bool near(const unsigned char* pixel, Rgb expected, int tolerance) {
    return std::abs(pixel[0] - expected.r) <= tolerance &&
           std::abs(pixel[1] - expected.g) <= tolerance &&
           std::abs(pixel[2] - expected.b) <= tolerance;
}

// Every covered pixel shows `glyph` and every other one `background`, in red, green and
// blue (the window's alpha depends on the blend function, not on the font).
void expectPicture(const std::vector<unsigned char>& window, const std::vector<bool>& covered,
                   Rgb glyph, Rgb background, int tolerance) {
    // An empty model would match a blank window and pass for nothing. A failed ASSERT returns from
    // this helper only; the calling test carries on.
    ASSERT_GT(std::count(covered.begin(), covered.end(), true), 0) << "the model draws nothing";
    int mismatches = 0;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            const bool inGlyph = covered[y * kWindowWidth + x];
            const unsigned char* p = pixelAt(window, x, y);
            if (near(p, inGlyph ? glyph : background, tolerance)) continue;
            // Only the first five mismatches are described, since a misplaced text could produce
            // thousands; the count goes on and is reported at the end.
            if (++mismatches <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << ","
                              << int(p[1]) << "," << int(p[2]) << ", expected "
                              << (inGlyph ? "glyph" : "background");
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

class BitmapFontTest : public testing::Test {
protected:
    // Tests change colour and blending without undoing it, and several expect white on black
    // without asking for it, so they depend on this reset before each one.
    void SetUp() override { resetKitState(); }
};

// Colours reach the GL as channel / 255 and come back through an 8-bit framebuffer; the
// texel they are modulated with is exactly 1, so only the final conversion to 8 bits can
// round, by at most one step.
constexpr int kColourTolerance = 1;
// Blending adds the rounding of the source alpha and of two products to that of the
// colours: at most two steps in all.
constexpr int kBlendTolerance = 2;

class HelpTextTest : public BitmapFontTest, public testing::WithParamInterface<std::string> {};

TEST_P(HelpTextTest, LitPixelsStayInsideTheTextsCells) {
    const std::string& text = GetParam();
    ofEnableAlphaBlending();
    ofDrawBitmapString(text, 15, 15);
    const std::vector<unsigned char> window = readWindow();
    // For the 35 characters of pressText this is 15 + 280 - 1 = 294, the last column of the last
    // cell.
    const int lastColumn = 15 + 8 * static_cast<int>(text.size()) - 1;
    int lit = 0;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            if (!isLit(window, x, y, {0, 0, 0})) continue;
            ++lit;
            EXPECT_TRUE(y >= 4 && y <= 18 && x >= 15 && x <= lastColumn)
                << "lit pixel at (" << x << ", " << y << ")";
        }
    }
    // Without this a blank window would pass, because the loop only judges pixels that are lit.
    EXPECT_GT(lit, 0);
}

TEST_P(HelpTextTest, LitPixelsAreTheGlyphsOfTheFontTable) {
    ofEnableAlphaBlending();
    ofDrawBitmapString(GetParam(), 15, 15);
    expectPicture(readWindow(), cpuCoverage(GetParam(), 15, 15), {255, 255, 255}, {0, 0, 0},
                  kColourTolerance);
}

INSTANTIATE_TEST_SUITE_P(BothHelpTexts, HelpTextTest, testing::Values(pressText, releaseText),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // texts with their spaces can't serve as names themselves.
                             return info.param == pressText ? "Press" : "Release";
                         });

// The pixel tests take this table as their reference, so a glyph missing from it would be missing
// from picture and model alike and go unnoticed there. The comparison works both ways: a blank
// letter fails, and so does a space with pixels.
TEST(BitmapFontDataTest, EveryVisibleCharacterHasPixelsAndSpaceHasNone) {
    for (int character = 32; character <= 126; ++character) {
        const std::uint8_t* rows = kitDetail::bitmapFontData::glyphRows[character - 32];
        const bool blank = std::all_of(rows, rows + 14, [](std::uint8_t row) { return row == 0; });
        EXPECT_EQ(blank, character == ' ') << "character " << character;
    }
}

struct ColourCase {
    const char* name;
    Rgb colour;
};

class BitmapFontColourTest : public BitmapFontTest,
                             public testing::WithParamInterface<ColourCase> {};

TEST_P(BitmapFontColourTest, GlyphsTakeTheCurrentColour) {
    const Rgb colour = GetParam().colour;
    ofEnableAlphaBlending();
    ofSetColor(colour.r, colour.g, colour.b, 255);
    ofDrawBitmapString(pressText, 15, 15);
    expectPicture(readWindow(), cpuCoverage(pressText, 15, 15), colour, {0, 0, 0},
                  kColourTolerance);
}

INSTANTIATE_TEST_SUITE_P(Colours, BitmapFontColourTest,
                         testing::Values(ColourCase{"Red", {255, 0, 0}},
                                         ColourCase{"Green", {0, 255, 0}},
                                         ColourCase{"Mixed", {40, 120, 200}}),
                         [](const testing::TestParamInfo<ColourCase>& info) {
                             return info.param.name;
                         });

TEST_F(BitmapFontTest, HalfTransparentColourBlendsWithSourceAlpha) {
    const Rgb background{100, 60, 20};
    ofClear(background.r, background.g, background.b, 255);
    ofEnableAlphaBlending();
    ofSetColor(255, 0, 200, 128);
    ofDrawBitmapString(pressText, 15, 15);
    const float alpha = 128.f / 255.f;
    auto blend = [alpha](int source, int destination) {
        // The cast truncates, so adding 0.5 rounds to the nearest step. Red: 255 * 0.502 + 100 *
        // 0.498 = 177.8, which gives 178.
        return static_cast<int>(source * alpha + destination * (1.f - alpha) + 0.5f);
    };
    // Works out to (178, 30, 110).
    const Rgb expected{blend(255, background.r), blend(0, background.g), blend(200, background.b)};
    expectPicture(readWindow(), cpuCoverage(pressText, 15, 15), expected, background,
                  kBlendTolerance);
}

TEST_F(BitmapFontTest, TransparentTexelsDrawNothingWithBlendingOff) {
    const Rgb background{100, 100, 100};
    ofClear(background.r, background.g, background.b, 255);
    // With blending off, a written fragment replaces the pixel whatever its alpha, so the grey
    // between the strokes survives only if transparent fragments are discarded.
    ofDisableAlphaBlending();
    ofSetColor(255, 255, 0, 255);
    ofDrawBitmapString(releaseText, 15, 15);
    expectPicture(readWindow(), cpuCoverage(releaseText, 15, 15), {255, 255, 0}, background,
                  kColourTolerance);
}

TEST_F(BitmapFontTest, BytesOutsidePrintableAsciiDrawNothingButAdvance) {
    // Seven bytes, seven cells: the tab takes one cell like the rest, and the final '!' starts at
    // column 15 + 6 * 8 = 63.
    const std::string text = "A\tB\x7f\xff\x01!";
    ofDrawBitmapString(text, 15, 15);
    expectPicture(readWindow(), cpuCoverage(text, 15, 15), {255, 255, 255}, {0, 0, 0},
                  kColourTolerance);
}

TEST_F(BitmapFontTest, AnchorIsInTheCurrentCoordinates) {
    ofPushMatrix();
    ofTranslate(100, 200);
    ofDrawBitmapString(pressText, 15, 15);
    ofPopMatrix();
    // The translation adds to the anchor: 15 + 100 = 115 and 15 + 200 = 215.
    expectPicture(readWindow(), cpuCoverage(pressText, 115, 215), {255, 255, 255}, {0, 0, 0},
                  kColourTolerance);
}

TEST_F(BitmapFontTest, TextInAFramebufferShowsUprightWhenTheFramebufferIsDrawn) {
    ofFbo fbo;
    // The text covers rows 4 to 17 of these 64. If the picture came out upside down, row 4 would
    // land on row 63 - 4 = 59 and the comparison would fail.
    fbo.allocate(kWindowWidth, 64, GL_RGBA);
    fbo.begin();
    ofClear(0, 255);
    ofDrawBitmapString(releaseText, 15, 15);
    fbo.end();
    fbo.draw(0, 0);
    expectPicture(readWindow(), cpuCoverage(releaseText, 15, 15), {255, 255, 255}, {0, 0, 0},
                  kColourTolerance);
}

TEST_F(BitmapFontTest, SecondCallDrawsTheSamePixels) {
    ofEnableAlphaBlending();
    ofDrawBitmapString(releaseText, 15, 15);
    const std::vector<unsigned char> first = readWindow();
    // Wipes the first text, so the second reading shows what the second call drew by itself. The
    // two are compared byte for byte, alpha included.
    ofClear(0, 255);
    ofDrawBitmapString(releaseText, 15, 15);
    EXPECT_TRUE(first == readWindow());
}

struct FixedFunctionState {
    GLint activeUnit = 0;
    GLboolean texture2d = GL_FALSE, rectangle = GL_FALSE, alphaTest = GL_FALSE;
    // Zero is a real answer for the binding, meaning no texture, so -1 marks a value that was
    // never read.
    GLint binding2d = -1, envMode = 0, alphaFunc = 0;
    GLfloat alphaRef = -1.f;
    GLfloat colour[4] = {};
};

// Unit 0's texturing state, the active unit, the alpha test and the current colour.
FixedFunctionState readState() {
    FixedFunctionState s;
    // Texture enables, binding and environment belong to the active unit, so the caller's unit is
    // saved before switching to unit 0.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeUnit);
    glActiveTexture(GL_TEXTURE0);
    s.texture2d = glIsEnabled(GL_TEXTURE_2D);
    s.rectangle = glIsEnabled(GL_TEXTURE_RECTANGLE);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.binding2d);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.envMode);
    // Puts the caller's unit back, so that taking a snapshot doesn't change the state being
    // measured or the draw that follows. The saved value is already the GL enum, not an index.
    glActiveTexture(static_cast<GLenum>(s.activeUnit));
    s.alphaTest = glIsEnabled(GL_ALPHA_TEST);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &s.alphaFunc);
    glGetFloatv(GL_ALPHA_TEST_REF, &s.alphaRef);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    return s;
}

void expectSameState(const FixedFunctionState& before, const FixedFunctionState& after) {
    EXPECT_EQ(after.activeUnit, before.activeUnit);
    EXPECT_EQ(after.texture2d, before.texture2d);
    EXPECT_EQ(after.rectangle, before.rectangle);
    EXPECT_EQ(after.binding2d, before.binding2d);
    EXPECT_EQ(after.envMode, before.envMode);
    EXPECT_EQ(after.alphaTest, before.alphaTest);
    EXPECT_EQ(after.alphaFunc, before.alphaFunc);
    // Exact float comparison is intended: both values are read back from the GL, and restored
    // state should return identical.
    EXPECT_EQ(after.alphaRef, before.alphaRef);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(after.colour[i], before.colour[i]) << "channel " << i;
}

TEST_F(BitmapFontTest, LeavesTheKitsGlStateAsItWas) {
    ofSetColor(10, 20, 30, 255);
    const FixedFunctionState before = readState();
    ofDrawBitmapString(pressText, 15, 15);
    const FixedFunctionState after = readState();
    expectSameState(before, after);
    // Equality alone would also hold if texturing had been on both before and after, so these two
    // pin the actual values.
    EXPECT_EQ(after.texture2d, GL_FALSE);
    EXPECT_EQ(after.binding2d, 0);
}

// A caller's own settings on another active unit and its own alpha test must neither
// disturb the text nor be lost by it.
TEST_F(BitmapFontTest, DrawsWithAndRestoresForeignUnitAndAlphaTestSettings) {
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_ALPHA_TEST);
    // Opaque glyphs have alpha 1, which fails "at most 0.25", so under this test the text would
    // vanish unless the draw sets its own.
    glAlphaFunc(GL_LEQUAL, 0.25f);
    const FixedFunctionState before = readState();
    ofDrawBitmapString(pressText, 15, 15);
    const FixedFunctionState after = readState();
    // Must come after the second snapshot, which would otherwise record these values instead of
    // what the draw left.
    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0.f);
    glActiveTexture(GL_TEXTURE0);
    expectSameState(before, after);
    expectPicture(readWindow(), cpuCoverage(pressText, 15, 15), {255, 255, 255}, {0, 0, 0},
                  kColourTolerance);
}

// Run in a child, which may leave its own GL contexts as it likes: the same text drawn
// into the window of the first context and into that of a second one made after it, and
// the number of window bytes in which the two differ, or where either differs from the
// font table, on standard output.
std::vector<unsigned char> drawPressTextInto(ofAppHeadlessWindow& window) {
    ofSetupOpenGL(&window, kWindowWidth, kWindowHeight, 0);
    ofSetupScreen();
    // No fixture runs in the child, so background and colour are set here for each context.
    ofClear(0, 255);
    ofSetColor(255);
    ofDrawBitmapString(pressText, 15, 15);
    std::vector<unsigned char> rgba;
    window.readPixels(rgba);
    return rgba;
}

int countUnlikeTheFont(const std::vector<unsigned char>& window) {
    const std::vector<bool> covered = cpuCoverage(pressText, 15, 15);
    int unlike = 0;
    // White on black makes the red byte sufficient: 255 where covered, 0 elsewhere, with no
    // tolerance. The window must hold four bytes for each model pixel.
    for (size_t i = 0; i < covered.size(); ++i) unlike += window[i * 4] != (covered[i] ? 255 : 0);
    return unlike;
}

int drawTextInTwoContexts() {
    const std::vector<unsigned char> first = drawPressTextInto(headlessWindow());
    ofAppHeadlessWindow second;
    const std::vector<unsigned char> inSecond = drawPressTextInto(second);
    int differing = 0;
    // Stops at the shorter reading; a difference in size shows up in the two byte counts printed
    // below.
    for (size_t i = 0; i < first.size() && i < inSecond.size(); ++i) {
        differing += first[i] != inSecond[i];
    }
    std::printf("%zu %zu bytes, %d differing, %d and %d unlike the font\n", first.size(),
                inSecond.size(), differing, countUnlikeTheFont(first),
                countUnlikeTheFont(inSecond));
    // Differences don't affect the return value; the parent finds them in the printed line.
    return 0;
}
// The name must match the one given to runChildRole below.
const ChildRole twoContextsRole("text-in-two-contexts", drawTextInTwoContexts);

TEST(BitmapFontContexts, TextInASecondContextIsTheSameAsInTheFirst) {
    const ChildResult child = runChildRole("text-in-two-contexts");
    ASSERT_TRUE(child.exitedNormally);
    EXPECT_EQ(child.exitStatus, 0);
    const std::string bytes = std::to_string(kWindowWidth * kWindowHeight * 4);
    // The whole line must match, starting with 640 * 480 * 4 = 1228800 twice, so any change to the
    // printf format has to be made here too.
    EXPECT_EQ(child.output, bytes + " " + bytes + " bytes, 0 differing, 0 and 0 unlike the font\n");
}

}  // namespace
