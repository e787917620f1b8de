#include "ofBitmapFont.h"

#include "../detail/ofBitmapFontAtlas.h"
#include "../detail/ofBitmapFontData.h"
#include "../detail/ofContextResources.h"
#include "../detail/ofImmediate.h"
#include "../gl/ofGL.h"

namespace {

namespace font = kitDetail::bitmapFontData;
namespace draw = kitDetail::immediate;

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
        texture2dWasEnabled_ = draw::isTexturing(draw::Texturing::Normalised);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture_);
        envMode_ = draw::textureEnvironment();
        alphaTestWasEnabled_ = draw::isAlphaTesting();
        alphaFunc_ = draw::alphaFunction();
        alphaRef_ = draw::alphaReference();

        glBindTexture(GL_TEXTURE_2D, resources.bitmapFontAtlas().textureId());
        draw::setTexturing(draw::Texturing::Normalised, true);
        draw::setTextureEnvironment(draw::kModulate);
        // Blending alone already hides transparent texels; the test also hides them when
        // blending is off.
        draw::setAlphaTest(true);
        draw::setAlphaFunction(GL_GREATER, 0.f);
    }

    ~GlyphDrawingState() {
        draw::setAlphaFunction(alphaFunc_, alphaRef_);
        draw::setAlphaTest(alphaTestWasEnabled_);
        draw::setTextureEnvironment(envMode_);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture_));
        draw::setTexturing(draw::Texturing::Normalised, texture2dWasEnabled_);
        glActiveTexture(static_cast<GLenum>(activeUnit_));
    }

    GlyphDrawingState(const GlyphDrawingState&) = delete;
    GlyphDrawingState& operator=(const GlyphDrawingState&) = delete;

private:
    GLint activeUnit_ = GL_TEXTURE0;
    bool texture2dWasEnabled_ = false;
    GLint boundTexture_ = 0;
    GLint envMode_ = draw::kModulate;
    bool alphaTestWasEnabled_ = false;
    GLenum alphaFunc_ = GL_ALWAYS;
    GLfloat alphaRef_ = 0.f;
};

// One quad covering the cell whose top-left corner is (left, top), inside a primitive of quads.
void emitGlyph(unsigned char character, float left, float top) {
    const int glyph = character - font::kFirstCharacter;
    const float u0 = static_cast<float>(glyph % Atlas::kColumns * font::kGlyphWidth) / Atlas::kSize;
    const float v0 =
        static_cast<float>(glyph / Atlas::kColumns * Atlas::kCellHeight) / Atlas::kSize;
    const float u1 = u0 + static_cast<float>(font::kGlyphWidth) / Atlas::kSize;
    const float v1 = v0 + static_cast<float>(font::kGlyphHeight) / Atlas::kSize;
    const float right = left + font::kGlyphWidth, bottom = top + font::kGlyphHeight;
    draw::texCoord(u0, v0);
    draw::vertex(left, top, 0.f);
    draw::texCoord(u1, v0);
    draw::vertex(right, top, 0.f);
    draw::texCoord(u1, v1);
    draw::vertex(right, bottom, 0.f);
    draw::texCoord(u0, v1);
    draw::vertex(left, bottom, 0.f);
}

}  // namespace

void ofDrawBitmapString(std::string_view text, float x, float y) {
    if (text.empty()) return;
    kitDetail::ContextResources* resources = kitDetail::currentContextResources();
    if (!resources) return;
    const GlyphDrawingState drawingState(*resources);
    const float top = y - font::kAscent;
    float left = x;
    draw::begin(draw::Primitive::Quads);
    for (const unsigned char character : text) {
        if (isPrintable(character)) emitGlyph(character, left, top);
        left += font::kGlyphWidth;
    }
    draw::end();
}
