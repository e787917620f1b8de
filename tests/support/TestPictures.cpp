/*
 * Makes small PNG and JPEG files in memory together with the pixels a decoder should give, and
 * makes altered copies of such files. A formula gives each pixel's colour from its position, and
 * the same pass fills both the samples to encode and the expected RGBA, so the two stay in step.
 * The altering functions take the file by value, find a chunk or segment by walking the format's
 * length fields, and change bytes there. Since the walk relies on those lengths, the order of
 * several edits to one file matters.
 */
#include "TestPictures.h"

#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace testPictures {
namespace {

struct Rgba {
    unsigned char r, g, b, a;
};

void appendRgba(Bytes& out, const Rgba& pixel) {
    out.insert(out.end(), {pixel.r, pixel.g, pixel.b, pixel.a});
}

// Keeps the low byte, so a sum past 255 starts again from 0: 259 becomes 3.
unsigned char wrapped(int value) {
    return static_cast<unsigned char>(value & 255);
}

// Each channel has its own steps in x and y, so swapped channels, rows or columns show up as wrong
// colours. Pixel (2, 1) is (85, 143, 167, 74).
Rgba patternPixel(int x, int y) {
    return {wrapped(x * 37 + y * 11), wrapped(x * 5 + y * 53 + 80), wrapped(x * x + y * 3 + 160),
            wrapped(x * 19 + y * 29 + 7)};
}

// Position (20, 10) gives 140 + 130 = 270, which wraps to entry 14.
int paletteIndex(int x, int y) {
    return (x * 7 + y * 13) & 255;
}

// Red equals the index, so no two entries are alike. Entry 3 is (3, 252, 35), with alpha 170 when
// alpha is asked for and 255 otherwise.
Rgba paletteColour(int index, bool withAlpha) {
    return {wrapped(index), wrapped(255 - index), wrapped(index * 97),
            withAlpha ? wrapped(index * 53 + 11) : wrapped(255)};
}

struct PngFormat {
    int colorType;
    int bitDepth;
    int interlace;
};

// A new layout needs a case here and in pngPixel(), and the number of samples there must fit the
// colour type here, or libpng would read rows of the wrong length.
PngFormat pngFormatOf(PngLayout layout) {
    switch (layout) {
        case PngLayout::Rgba:
            return {PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE};
        case PngLayout::Rgb:
            return {PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE};
        case PngLayout::Gray:
            return {PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE};
        case PngLayout::GrayAlpha:
            return {PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE};
        case PngLayout::Palette:
        case PngLayout::PaletteWithAlpha:
            return {PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE};
        case PngLayout::Gray16:
            return {PNG_COLOR_TYPE_GRAY, 16, PNG_INTERLACE_NONE};
        case PngLayout::Rgba16:
            return {PNG_COLOR_TYPE_RGBA, 16, PNG_INTERLACE_NONE};
        case PngLayout::InterlacedRgba:
            return {PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7};
    }
    throw std::logic_error("unknown PNG layout");
}

// The samples one pixel has in the file, and the RGBA it stands for.
struct PngPixel {
    std::vector<unsigned char> samples;
    Rgba expected;
};

// Grey layouts store the pattern's red and expect it in all three colour channels. Layouts without
// alpha expect 255. Palette layouts store just the index, while the expected colour comes from the
// same paletteColour() that fills the file's palette.
PngPixel pngPixel(PngLayout layout, int x, int y) {
    const Rgba p = patternPixel(x, y);
    switch (layout) {
        case PngLayout::Rgba:
        case PngLayout::Rgba16:
        case PngLayout::InterlacedRgba:
            return {{p.r, p.g, p.b, p.a}, p};
        case PngLayout::Rgb:
            return {{p.r, p.g, p.b}, {p.r, p.g, p.b, 255}};
        case PngLayout::Gray:
        case PngLayout::Gray16:
            return {{p.r}, {p.r, p.r, p.r, 255}};
        case PngLayout::GrayAlpha:
            return {{p.r, p.a}, {p.r, p.r, p.r, p.a}};
        case PngLayout::Palette:
        case PngLayout::PaletteWithAlpha: {
            const int index = paletteIndex(x, y);
            return {{wrapped(index)}, paletteColour(index, layout == PngLayout::PaletteWithAlpha)};
        }
    }
    throw std::logic_error("unknown PNG layout");
}

// A 16-bit sample of v * 257 is v in both bytes and scales back to exactly v.
void appendSample(Bytes& row, unsigned char value, int bitDepth) {
    row.push_back(value);
    if (bitDepth == 16) {
        row.push_back(value);
    }
}

// libpng calls this for each piece of output. The io pointer is the Bytes given to
// png_set_write_fn, which must therefore outlive the writing.
void appendToBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but passing null would make libpng fall back to its own flush, which
// expects a FILE.
void flushNothing(png_structp) {}

void setPalette(png_structp png, png_infop info, bool withAlpha) {
    std::vector<png_color> colours(256);
    std::vector<png_byte> alphas(256);
    for (int i = 0; i < 256; ++i) {
        const Rgba entry = paletteColour(i, withAlpha);
        colours[i] = {entry.r, entry.g, entry.b};
        alphas[i] = entry.a;
    }
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    // Without a tRNS chunk a palette picture is opaque, which matches the 255 that paletteColour()
    // gives in that case.
    if (withAlpha) {
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
}

// Every file carries a text chunk, so a test can damage a chunk that holds no pixels.
void setComment(png_structp png, png_infop info) {
    static char key[] = "Comment";
    static char text[] = "made by the Kelvra test pictures";
    png_text comment{};
    comment.compression = PNG_TEXT_COMPRESSION_NONE;
    comment.key = key;
    comment.text = text;
    png_set_text(png, info, &comment, 1);
}

// No error handler is set: the helper only writes valid pictures, so libpng's default of
// aborting on an error is the right reaction to a broken helper.
Bytes writePng(PngLayout layout, int width, int height, int compressionLevel,
               std::vector<Bytes>& rows) {
    const PngFormat format = pngFormatOf(layout);
    Bytes file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, appendToBytes, flushNothing);
    png_set_compression_level(png, compressionLevel);
    png_set_IHDR(png, info, width, height, format.bitDepth, format.colorType, format.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (format.colorType == PNG_COLOR_TYPE_PALETTE) {
        setPalette(png, info, layout == PngLayout::PaletteWithAlpha);
    }
    // Palette and text must be set before png_write_info(), which writes them out ahead of the
    // pixel data.
    setComment(png, info);
    png_write_info(png, info);
    std::vector<png_bytep> rowPointers;
    for (Bytes& row : rows) {
        rowPointers.push_back(row.data());
    }
    // Taking all rows at once lets libpng make the Adam7 passes itself, so interlaced and plain
    // layouts share this path.
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

struct TurboJpegHandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};

struct TurboJpegBufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

struct JpegFormat {
    int pixelFormat;
    int subsampling;
    int flags;
};

JpegFormat jpegFormatOf(JpegLayout layout) {
    switch (layout) {
        case JpegLayout::Rgb444:
            return {TJPF_RGB, TJSAMP_444, 0};
        case JpegLayout::Rgb420:
            return {TJPF_RGB, TJSAMP_420, 0};
        case JpegLayout::Gray:
            return {TJPF_GRAY, TJSAMP_GRAY, 0};
        case JpegLayout::Cmyk:
            return {TJPF_CMYK, TJSAMP_444, 0};
        case JpegLayout::Progressive:
            return {TJPF_RGB, TJSAMP_444, TJFLAG_PROGRESSIVE};
    }
    throw std::logic_error("unknown JPEG layout");
}

// A 4:2:0 coding unit covers 16 x 16 pixels. Flat squares of that size, aligned to the picture's
// corner, keep each coded block to one colour, so compression loses little more than rounding.
constexpr int kJpegBlock = 16;

struct JpegPixel {
    std::vector<unsigned char> samples;
    Rgba expected;
};

// Ink 200 under black 128 gives 200 * 128 / 255 = 100.4, rounded to 100.
unsigned char inkTimesBlack(int ink, int black) {
    return static_cast<unsigned char>(std::lround(ink * black / 255.0));
}

JpegPixel jpegPixel(JpegLayout layout, int x, int y) {
    // Squares are numbered 7 per row step: pixel (40, 20) lies in column 2 of row 1, so its number
    // is 2 + 7 = 9. Its level is then 50 + 333 % 150 = 83.
    const int block = x / kJpegBlock + (y / kJpegBlock) * 7;
    const auto level = static_cast<unsigned char>(50 + (block * 37) % 150);
    switch (layout) {
        case JpegLayout::Rgb444:
        case JpegLayout::Progressive: {
            const Rgba colour{wrapped(block * 67 + 30), wrapped(block * 131 + 90),
                              wrapped(block * 29 + 170), 255};
            return {{colour.r, colour.g, colour.b}, colour};
        }
        case JpegLayout::Rgb420: {
            // Equal offsets from one brightness keep Cb and Cr the same in every block.
            const Rgba colour{wrapped(level + 40), level, wrapped(level - 30), 255};
            return {{colour.r, colour.g, colour.b}, colour};
        }
        case JpegLayout::Gray:
            return {{level}, {level, level, level, 255}};
        case JpegLayout::Cmyk: {
            // Inverted inks: 255 is no ink, so each colour is its ink scaled by black.
            const int c = block * 67 % 256, m = block * 131 % 256, yellow = block * 29 % 256;
            // Black stays within 128 to 255, so the other inks are never scaled below about half.
            const int k = 128 + block * 31 % 128;
            return {{wrapped(c), wrapped(m), wrapped(yellow), wrapped(k)},
                    {inkTimesBlack(c, k), inkTimesBlack(m, k), inkTimesBlack(yellow, k), 255}};
        }
    }
    throw std::logic_error("unknown JPEG layout");
}

Bytes compressJpeg(const Bytes& samples, int width, int height, const JpegFormat& format) {
    const std::unique_ptr<void, TurboJpegHandleCloser> handle(tjInitCompress());
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int result =
        tjCompress2(handle.get(), samples.data(), width, 0, height, format.pixelFormat, &buffer,
                    &size, format.subsampling, 100, format.flags);
    // Ownership is taken before the result is checked, so the buffer is also freed when the throw
    // below happens.
    const std::unique_ptr<unsigned char, TurboJpegBufferFree> owned(buffer);
    if (result != 0) {
        throw std::runtime_error(std::string("tjCompress2: ") + tjGetErrorStr2(handle.get()));
    }
    return Bytes(buffer, buffer + size);
}

std::uint32_t readBigEndian32(const Bytes& bytes, size_t at) {
    return std::uint32_t(bytes.at(at)) << 24 | std::uint32_t(bytes.at(at + 1)) << 16 |
           std::uint32_t(bytes.at(at + 2)) << 8 | std::uint32_t(bytes.at(at + 3));
}

// Puts the most significant byte first: 300 in two bytes is written as 1, 44. The use of at()
// turns a position past the end into an exception.
void writeBigEndian(Bytes& bytes, size_t at, std::uint32_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) {
        bytes.at(at + i) = static_cast<unsigned char>(value >> (8 * (byteCount - 1 - i)));
    }
}

constexpr size_t kPngSignatureSize = 8;

// A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, and the length counts
// the data alone. An IHDR at 8 with 13 data bytes has its checksum at 29, and the next chunk
// starts at 33.
struct PngChunk {
    size_t start;  // of its length field
    std::uint32_t length;
    size_t checksumAt() const { return start + 8 + length; }
};

// Gives the first chunk of the type. Each step follows the stored length, so after
// withPngChunkLength() has changed one, the chunks behind it may not be found; edit those first.
PngChunk findPngChunk(const Bytes& png, const std::string& type) {
    // 12 bytes is the size of a chunk without data, so the length and type can be read whenever
    // the loop body runs.
    for (size_t at = kPngSignatureSize; at + 12 <= png.size();) {
        const PngChunk chunk{at, readBigEndian32(png, at)};
        if (std::string(png.begin() + at + 4, png.begin() + at + 8) == type) {
            return chunk;
        }
        at = chunk.checksumAt() + 4;
    }
    throw std::logic_error("no " + type + " chunk in the PNG");
}

size_t jpegSegmentLength(const Bytes& jpeg, size_t at) {
    return size_t(jpeg.at(at + 2)) << 8 | jpeg.at(at + 3);
}

// Segments after the start-of-image: 0xFF, a code, a 2-byte length counting itself.
template <typename CodeTest>
size_t findJpegSegment(const Bytes& jpeg, CodeTest wanted) {
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
        if (wanted(jpeg[at + 1])) {
            return at;
        }
        // The stored length leaves out the two marker bytes, hence the extra 2.
        at += 2 + jpegSegmentLength(jpeg, at);
    }
    throw std::logic_error("no such segment in the JPEG");
}

// Baseline, extended or progressive frame header: precision, height, width.
size_t jpegFrameHeader(const Bytes& jpeg) {
    return findJpegSegment(jpeg, [](unsigned char code) { return code >= 0xC0 && code <= 0xC2; });
}

}  // namespace

// Rows hold the bytes as the file format wants them, two per sample at 16 bits, while the expected
// pixels are 8-bit RGBA for every layout.
TestPicture makePng(PngLayout layout, int width, int height, int compressionLevel) {
    const int bitDepth = pngFormatOf(layout).bitDepth;
    TestPicture picture;
    picture.pixels.width = width;
    picture.pixels.height = height;
    std::vector<Bytes> rows(height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const PngPixel pixel = pngPixel(layout, x, y);
            for (unsigned char sample : pixel.samples) {
                appendSample(rows[y], sample, bitDepth);
            }
            appendRgba(picture.pixels.rgba, pixel.expected);
        }
    }
    picture.file = writePng(layout, width, height, compressionLevel, rows);
    return picture;
}

// The expected pixels are the colours before compression. JPEG is lossy, so a decoded picture
// should be compared with some tolerance.
TestPicture makeJpeg(JpegLayout layout, int width, int height) {
    TestPicture picture;
    picture.pixels.width = width;
    picture.pixels.height = height;
    Bytes samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const JpegPixel pixel = jpegPixel(layout, x, y);
            samples.insert(samples.end(), pixel.samples.begin(), pixel.samples.end());
            appendRgba(picture.pixels.rgba, pixel.expected);
        }
    }
    picture.file = compressJpeg(samples, width, height, jpegFormatOf(layout));
    return picture;
}

// Changes the declared size and leaves the compressed pixels as they were, so the two disagree
// unless the size is the same.
Bytes withPngSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    const PngChunk header = findPngChunk(png, "IHDR");
    writeBigEndian(png, header.start + 8, width, 4);
    writeBigEndian(png, header.start + 12, height, 4);
    const unsigned char* typeAndData = png.data() + header.start + 4;
    // The checksum covers the type and the data but not the length, here 4 + 13 = 17 bytes. It is
    // renewed so that a reader gets past it and meets the new size.
    const auto checksum = static_cast<std::uint32_t>(crc32(0, typeAndData, 4 + header.length));
    writeBigEndian(png, header.checksumAt(), checksum, 4);
    return png;
}

// Flipping one bit guarantees a different checksum, while the chunk's length and data stay intact.
Bytes withBadPngChecksum(Bytes png, const std::string& chunkType) {
    png.at(findPngChunk(png, chunkType).checksumAt()) ^= 0x01;
    return png;
}

// The checksum is left alone, and a reader following the new length will look for it in another
// place.
Bytes withPngChunkLength(Bytes png, const std::string& chunkType, std::uint32_t length) {
    writeBigEndian(png, findPngChunk(png, chunkType).start, length, 4);
    return png;
}

Bytes withJpegSize(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
    const size_t frame = jpegFrameHeader(jpeg);
    // After marker, length and precision the height comes first at offset 5, then the width at 7,
    // the reverse of PNG. JPEG headers have no checksum to renew.
    writeBigEndian(jpeg, frame + 5, height, 2);
    writeBigEndian(jpeg, frame + 7, width, 2);
    return jpeg;
}

Bytes withJpegPrecision(Bytes jpeg, unsigned char bitsPerSample) {
    jpeg.at(jpegFrameHeader(jpeg) + 4) = bitsPerSample;
    return jpeg;
}

// Gives the offset of the first compressed byte after the first scan header, so a test can cut or
// damage the pixel data and leave the headers whole.
size_t jpegScanDataStart(const Bytes& jpeg) {
    const size_t scan = findJpegSegment(jpeg, [](unsigned char code) { return code == 0xDA; });
    return scan + 2 + jpegSegmentLength(jpeg, scan);
}

Bytes pngChunk(const std::string& type, const Bytes& data) {
    const auto appendBigEndian32 = [](Bytes& bytes, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<unsigned char>(value >> shift));
        }
    };
    Bytes chunk;
    appendBigEndian32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The first 4 bytes are the length, which the checksum leaves out. Empty data still gives a
    // complete chunk of 12 bytes.
    appendBigEndian32(chunk, static_cast<std::uint32_t>(
                                 crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
    return chunk;
}

Bytes compressedTextChunk(size_t textBytes) {
    const Bytes text(textBytes, 'a');
    // packedSize goes into compress2() as the room available and comes back as the size used,
    // which is why the buffer is trimmed afterwards. One repeated letter packs very tightly, so a
    // small chunk can unpack to a large text.
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, text.data(), static_cast<uLong>(text.size()), 9) !=
        Z_OK) {
        throw std::runtime_error("zlib could not compress the text");
    }
    packed.resize(packedSize);
    const std::string keyword = "Comment";
    Bytes data(keyword.begin(), keyword.end());
    data.insert(data.end(), {0, 0});  // keyword terminator, compression method 0 (zlib)
    data.insert(data.end(), packed.begin(), packed.end());
    return pngChunk("zTXt", data);
}

// The chunks go in as they are, ahead of the first chunk of the type, and several may be joined in
// one Bytes.
Bytes withPngChunksBefore(Bytes png, const std::string& chunkType, const Bytes& chunks) {
    const PngChunk before = findPngChunk(png, chunkType);
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(before.start), chunks.begin(),
               chunks.end());
    return png;
}

// A count beyond the end gives the whole file.
Bytes firstBytes(const Bytes& file, size_t count) {
    return Bytes(file.begin(), file.begin() + std::min(count, file.size()));
}

}  // namespace testPictures
