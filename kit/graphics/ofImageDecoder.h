#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Pictures as bytes in, 8-bit RGBA pixels (top row first) out: a pure function, so the
// fuzzer exercises exactly what ofImage::loadImage runs.
struct ofDecodedImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

struct ofDecodeLimits {
    // Largest width or height accepted (the GL's largest texture, for ofImage).
    int maxDimension = 16384;
    // Largest width x height accepted, checked from the header before any pixel is decoded.
    size_t maxPixels = size_t(1) << 26;

    // For a picture that stays on the CPU (one about to be scaled to a frame): any width
    // and height, the pixel count (and so the bytes) bounded as usual.
    static ofDecodeLimits memoryOnly() {
        ofDecodeLimits limits;
        limits.maxDimension = 1 << 30;
        return limits;
    }
};

// The most bytes a file holding a picture within the limits can need, so that a reader
// can refuse a larger file by its size before reading it. The largest picture stored
// the least compactly, 16-bit RGBA without compression, takes 8 bytes per pixel plus a
// filter byte per row and a little framing, under 9 bytes per pixel (a JPEG, even at
// quality 100 without subsampling, takes less); 16 MiB more leave room for metadata.
size_t ofLargestPictureFile(const ofDecodeLimits& limits);

// Gives false and a one-line reason when the bytes are not a picture it can read or the
// picture is beyond the limits; nothing large is allocated before the size is checked.
// The name only breaks a tie when the content says nothing (it is never trusted over it).
// A file of another format is refused as "not a JPEG or PNG picture (looks like BMP)",
// a JPEG of more than 8 bits per sample as "12-bit JPEG is not supported".
// On failure `out` is empty (0 x 0, no pixels); on success `reason` is empty.
//
// Reads JPEG (baseline and progressive; grey, YCbCr and CMYK/YCCK, the inks taken as Adobe
// stores them) and PNG (every colour type and depth, palette transparency, interlacing; a
// stated gamma brought to sRGB, files without one, 16-bit ones included, taken as sRGB).
// A JPEG that libjpeg can only read with a warning, such as a truncated one, is refused
// rather than padded with grey. A PNG is read only as far as its image data: text and
// other chunks that make no pixels are skipped without being decompressed, and reading
// stops a few kilobytes after the last row, so surplus image data costs nothing.
bool ofDecodeImage(const unsigned char* data, size_t size, const std::string& nameHint,
                   const ofDecodeLimits& limits, ofDecodedImage& out, std::string& reason);
