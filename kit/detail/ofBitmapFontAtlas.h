#pragma once

#include "../gl/ofGLHandle.h"
#include "ofBitmapFontData.h"

namespace kitDetail {

// The bitmap font's glyphs in one GL_TEXTURE_2D of the GL context that made it: white
// texels whose alpha is the glyph bit, so that GL_MODULATE turns them into the current
// colour where the glyph is opaque and into nothing elsewhere.
//
// The glyphs lie in a grid of 16 columns of 8 x 16 texel cells in a 128 x 128 atlas: every
// cell corner is then a multiple of 1/16 or 1/8 and every glyph's height 14/128, all exact
// in float, so nearest sampling at pixel centres always hits the intended texel.
class BitmapFontAtlas {
public:
    static constexpr int kColumns = 16;
    static constexpr int kCellHeight = 16;
    static constexpr int kSize = kColumns * bitmapFontData::kGlyphWidth;

    // Uploads the glyph table into a new texture of the current context.
    BitmapFontAtlas();

    GLuint textureId() const { return texture_.get(); }

private:
    ofTextureHandle texture_;
};

}  // namespace kitDetail
