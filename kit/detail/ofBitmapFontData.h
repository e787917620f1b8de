#pragma once

#include <cstdint>

// The bitmap font's glyphs: one 8 x 14 cell for each printable ASCII character, ' ' to '~'.
namespace kitDetail::bitmapFontData {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 14;
// Cell rows above the anchor row of a text; the rest of the cell hangs below it.
constexpr int kAscent = 11;
constexpr unsigned char kFirstCharacter = ' ';
constexpr unsigned char kLastCharacter = '~';
constexpr int kGlyphCount = kLastCharacter - kFirstCharacter + 1;

// glyphRows[c - firstCharacter][r] is row r of character c, row 0 at the top of the cell;
// bit 7 of a row is its leftmost pixel, and a set bit is an opaque pixel.
extern const std::uint8_t glyphRows[kGlyphCount][kGlyphHeight];

}  // namespace kitDetail::bitmapFontData
