#include "ofBitmapFont.h"

#include <string>
#include <vector>

#include "../gl/ofGL.h"
#include "../gl/ofGLDebug.h"
#include "../utils/ofLog.h"
#include "ofBitmapFontData.h"

namespace {

namespace font = ofBitmapFontData;

// The glyphs lie in a grid of 16 columns of 8 x 16 texel cells in a 128 x 128 atlas: every
// cell corner is then a multiple of 1/16 or 1/8 and every glyph's height 14/128, all exact
// in float, so nearest sampling at pixel centres always hits the intended texel.
constexpr int atlasColumns = 16;
constexpr int atlasCellHeight = 16;
constexpr int atlasSize = atlasColumns * font::glyphWidth;
static_assert((font::glyphCount + atlasColumns - 1) / atlasColumns * atlasCellHeight <= atlasSize,
              "every glyph needs a cell in the atlas");

bool isPrintable(unsigned char character) {
    return character >= font::firstCharacter && character <= font::lastCharacter;
}

// White texels whose alpha is the glyph bit, so that GL_MODULATE turns them into the
// current colour where the glyph is opaque and into nothing elsewhere.
std::vector<unsigned char> atlasPixels() {
    std::vector<unsigned char> rgba(atlasSize * atlasSize * 4, 0);
    for (int glyph = 0; glyph < font::glyphCount; ++glyph) {
        const int left = glyph % atlasColumns * font::glyphWidth;
        const int top = glyph / atlasColumns * atlasCellHeight;
        for (int row = 0; row < font::glyphHeight; ++row) {
            for (int column = 0; column < font::glyphWidth; ++column) {
                const bool opaque = (font::glyphRows[glyph][row] >> (7 - column)) & 1;
                unsigned char* texel = &rgba[((top + row) * atlasSize + left + column) * 4];
                texel[0] = texel[1] = texel[2] = 255;
                texel[3] = opaque ? 255 : 0;
            }
        }
    }
    return rgba;
}

GLuint createAtlas() {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasSize, atlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlasPixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (!ofBoundTextureHasStorage(GL_TEXTURE_2D, atlasSize, atlasSize)) {
        ofLog(OF_LOG_ERROR,
              "ofDrawBitmapString: the GL could not create the font texture; its error flag "
              "is left pending for the caller");
    }
    return id;
}

// Made by the first call and kept, never deleted, for the life of the process. The kit
// runs one GL context per process, and by the time static destructors run that context
// may already be destroyed or no longer current, so a glDeleteTextures at exit could call
// into a dead context; the driver frees the texture with the context anyway.
GLuint atlasTexture() {
    static const GLuint id = createAtlas();
    return id;
}

// Sets up texture unit 0 for modulated, alpha-tested drawing with the atlas and puts back,
// when it goes, whatever it found. Rectangle texturing and the other units are not touched.
class GlyphDrawingState {
public:
    GlyphDrawingState() {
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        glActiveTexture(GL_TEXTURE0);
        texture2dWasEnabled = glIsEnabled(GL_TEXTURE_2D);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
        alphaTestWasEnabled = glIsEnabled(GL_ALPHA_TEST);
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
        glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);

        glBindTexture(GL_TEXTURE_2D, atlasTexture());
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Blending alone already hides transparent texels; the test also hides them when
        // blending is off.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.f);
    }

    ~GlyphDrawingState() {
        glAlphaFunc(static_cast<GLenum>(alphaFunc), alphaRef);
        setEnabled(GL_ALPHA_TEST, alphaTestWasEnabled);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
        setEnabled(GL_TEXTURE_2D, texture2dWasEnabled);
        glActiveTexture(static_cast<GLenum>(activeUnit));
    }

    GlyphDrawingState(const GlyphDrawingState&) = delete;
    GlyphDrawingState& operator=(const GlyphDrawingState&) = delete;

private:
    static void setEnabled(GLenum capability, GLboolean enabled) {
        if (enabled) {
            glEnable(capability);
        } else {
            glDisable(capability);
        }
    }

    GLint activeUnit = GL_TEXTURE0;
    GLboolean texture2dWasEnabled = GL_FALSE;
    GLint boundTexture = 0;
    GLint envMode = GL_MODULATE;
    GLboolean alphaTestWasEnabled = GL_FALSE;
    GLint alphaFunc = GL_ALWAYS;
    GLfloat alphaRef = 0.f;
};

// One quad covering the cell whose top-left corner is (left, top), inside glBegin(GL_QUADS).
void emitGlyph(unsigned char character, float left, float top) {
    const int glyph = character - font::firstCharacter;
    const float u0 = static_cast<float>(glyph % atlasColumns * font::glyphWidth) / atlasSize;
    const float v0 = static_cast<float>(glyph / atlasColumns * atlasCellHeight) / atlasSize;
    const float u1 = u0 + static_cast<float>(font::glyphWidth) / atlasSize;
    const float v1 = v0 + static_cast<float>(font::glyphHeight) / atlasSize;
    const float right = left + font::glyphWidth, bottom = top + font::glyphHeight;
    glTexCoord2f(u0, v0);
    glVertex3f(left, top, 0.f);
    glTexCoord2f(u1, v0);
    glVertex3f(right, top, 0.f);
    glTexCoord2f(u1, v1);
    glVertex3f(right, bottom, 0.f);
    glTexCoord2f(u0, v1);
    glVertex3f(left, bottom, 0.f);
}

}  // namespace

void ofDrawBitmapString(std::string_view text, float x, float y) {
    if (text.empty()) return;
    const GlyphDrawingState drawingState;
    const float top = y - font::ascent;
    float left = x;
    glBegin(GL_QUADS);
    for (const unsigned char character : text) {
        if (isPrintable(character)) emitGlyph(character, left, top);
        left += font::glyphWidth;
    }
    glEnd();
}
