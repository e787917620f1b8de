#include "ofBitmapFont.h"

#include "../detail/ofBitmapFontAtlas.h"
#include "../detail/ofBitmapFontData.h"
#include "../detail/ofContextResources.h"
#include "../gl/ofGL.h"

namespace {

namespace font = kitDetail::bitmapFontData;

using Atlas = kitDetail::BitmapFontAtlas;

bool isPrintable(unsigned char character) {
    return character >= font::kFirstCharacter && character <= font::kLastCharacter;
}

// Sets up texture unit 0 for modulated, alpha-tested drawing with the atlas and puts back,
// when it goes, whatever it found. Rectangle texturing and the other units are not touched.
class GlyphDrawingState {
public:
    // The atlas is made, on first use in a context, after the state it changes is saved.
    explicit GlyphDrawingState(kitDetail::ContextResources& resources) {
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit_);
        glActiveTexture(GL_TEXTURE0);
        texture2dWasEnabled_ = glIsEnabled(GL_TEXTURE_2D);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture_);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode_);
        alphaTestWasEnabled_ = glIsEnabled(GL_ALPHA_TEST);
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc_);
        glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef_);

        glBindTexture(GL_TEXTURE_2D, resources.bitmapFontAtlas().textureId());
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Blending alone already hides transparent texels; the test also hides them when
        // blending is off.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.f);
    }

    ~GlyphDrawingState() {
        glAlphaFunc(static_cast<GLenum>(alphaFunc_), alphaRef_);
        setEnabled(GL_ALPHA_TEST, alphaTestWasEnabled_);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode_);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture_));
        setEnabled(GL_TEXTURE_2D, texture2dWasEnabled_);
        glActiveTexture(static_cast<GLenum>(activeUnit_));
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

    GLint activeUnit_ = GL_TEXTURE0;
    GLboolean texture2dWasEnabled_ = GL_FALSE;
    GLint boundTexture_ = 0;
    GLint envMode_ = GL_MODULATE;
    GLboolean alphaTestWasEnabled_ = GL_FALSE;
    GLint alphaFunc_ = GL_ALWAYS;
    GLfloat alphaRef_ = 0.f;
};

// One quad covering the cell whose top-left corner is (left, top), inside glBegin(GL_QUADS).
void emitGlyph(unsigned char character, float left, float top) {
    const int glyph = character - font::kFirstCharacter;
    const float u0 = static_cast<float>(glyph % Atlas::kColumns * font::kGlyphWidth) / Atlas::kSize;
    const float v0 =
        static_cast<float>(glyph / Atlas::kColumns * Atlas::kCellHeight) / Atlas::kSize;
    const float u1 = u0 + static_cast<float>(font::kGlyphWidth) / Atlas::kSize;
    const float v1 = v0 + static_cast<float>(font::kGlyphHeight) / Atlas::kSize;
    const float right = left + font::kGlyphWidth, bottom = top + font::kGlyphHeight;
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
    kitDetail::ContextResources* resources = kitDetail::currentContextResources();
    if (!resources) return;
    const GlyphDrawingState drawingState(*resources);
    const float top = y - font::kAscent;
    float left = x;
    glBegin(GL_QUADS);
    for (const unsigned char character : text) {
        if (isPrintable(character)) emitGlyph(character, left, top);
        left += font::kGlyphWidth;
    }
    glEnd();
}
