#include "ofBitmapFontAtlas.h"

#include <vector>

#include "../gl/ofGLDebug.h"
#include "../utils/ofLog.h"

namespace {

namespace font = kitDetail::bitmapFontData;
using Atlas = kitDetail::BitmapFontAtlas;

static_assert((font::kGlyphCount + Atlas::kColumns - 1) / Atlas::kColumns * Atlas::kCellHeight <=
                  Atlas::kSize,
              "every glyph needs a cell in the atlas");

std::vector<unsigned char> atlasPixels() {
    std::vector<unsigned char> rgba(Atlas::kSize * Atlas::kSize * 4, 0);
    for (int glyph = 0; glyph < font::kGlyphCount; ++glyph) {
        const int left = glyph % Atlas::kColumns * font::kGlyphWidth;
        const int top = glyph / Atlas::kColumns * Atlas::kCellHeight;
        for (int row = 0; row < font::kGlyphHeight; ++row) {
            for (int column = 0; column < font::kGlyphWidth; ++column) {
                const bool opaque = (font::glyphRows[glyph][row] >> (7 - column)) & 1;
                unsigned char* texel = &rgba[((top + row) * Atlas::kSize + left + column) * 4];
                texel[0] = texel[1] = texel[2] = 255;
                texel[3] = opaque ? 255 : 0;
            }
        }
    }
    return rgba;
}

}  // namespace

kitDetail::BitmapFontAtlas::BitmapFontAtlas() : texture_(ofTextureHandle::create()) {
    glBindTexture(GL_TEXTURE_2D, texture_.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlasPixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (!ofBoundTextureHasStorage(GL_TEXTURE_2D, kSize, kSize)) {
        ofLog(OF_LOG_ERROR,
              "ofDrawBitmapString: the GL could not create the font texture; its error flag "
              "is left pending for the caller");
    }
}
