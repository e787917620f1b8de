#pragma once

#include <string_view>

// Text in the kit's 8 x 14 bitmap font: characters 8 pixels apart, each cell reaching 11
// pixels above the anchor row and 3 below, so an anchor at (15, 15) covers window rows
// 4 to 18. Drawn with nearest-pixel sampling where a glyph is opaque, in the current
// colour, blended with the current blend mode. A view, so that a literal costs no copy.
void ofDrawBitmapString(std::string_view text, float x, float y);
