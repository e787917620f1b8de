#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Picture files made in memory by libpng and TurboJPEG, each with the pixels it was made
// from, so decoders can be checked without picture files on disk. Nothing here depends
// on the test framework: the fuzzer's seed maker uses it too.
namespace testPictures {

using Bytes = std::vector<unsigned char>;

// Pixels as a decoder should give them back: 8-bit RGBA, top row first.
struct RgbaPixels {
    int width = 0;
    int height = 0;
    Bytes rgba;
};

struct TestPicture {
    Bytes file;
    RgbaPixels pixels;
};

enum class PngLayout {
    Rgba,
    Rgb,
    Gray,
    GrayAlpha,
    Palette,
    PaletteWithAlpha,  // palette plus a tRNS chunk giving every entry its own alpha
    Gray16,
    Rgba16,
    InterlacedRgba,  // Adam7
};

// Every pixel differs from its neighbours in every channel, so a swapped channel, a
// flipped row or a shifted column shows. Compression level 0 stores the rows as they
// are, so the file's size follows the pixels'; -1 is zlib's default.
TestPicture makePng(PngLayout layout, int width, int height, int compressionLevel = -1);

enum class JpegLayout {
    Rgb444,
    Rgb420,  // chroma halved both ways
    Gray,
    Cmyk,  // stored as Adobe-style YCCK with inverted inks
    Progressive,
};

// Quality 100 pictures of flat 16 x 16 blocks. A flat block keeps only its DC term, which
// quality 100 quantises with step 1, so what comes back differs from `pixels` only by
// the rounding of the colour conversions. Rgb420 blocks differ in brightness only, so
// halving the chroma loses nothing either.
TestPicture makeJpeg(JpegLayout layout, int width, int height);

// The same PNG with its header claiming another size (checksum kept valid).
Bytes withPngSize(Bytes png, std::uint32_t width, std::uint32_t height);
// The same PNG with one bit of the checksum of its first chunk of this type flipped.
Bytes withBadPngChecksum(Bytes png, const std::string& chunkType);
// The same PNG with the length field of its first chunk of this type changed.
Bytes withPngChunkLength(Bytes png, const std::string& chunkType, std::uint32_t length);
// The same JPEG with its frame header claiming another size.
Bytes withJpegSize(Bytes jpeg, std::uint16_t width, std::uint16_t height);
// The same JPEG with its frame header claiming another number of bits per sample.
Bytes withJpegPrecision(Bytes jpeg, unsigned char bitsPerSample);
// Where the coded pixels of the first scan begin.
size_t jpegScanDataStart(const Bytes& jpeg);
// One PNG chunk: length, type, data and a valid checksum.
Bytes pngChunk(const std::string& type, const Bytes& data);
// A compressed text chunk whose text is `textBytes` bytes of one letter.
Bytes compressedTextChunk(size_t textBytes);
// The same PNG with `chunks` (whole chunks, one after another) inserted before its first
// chunk of this type.
Bytes withPngChunksBefore(Bytes png, const std::string& chunkType, const Bytes& chunks);
// The first `count` bytes.
Bytes firstBytes(const Bytes& file, size_t count);

}  // namespace testPictures
