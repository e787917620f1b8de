#include "ofImageDecoder.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "../detail/ofPictureSignature.h"

namespace {

enum class PictureFormat { Jpeg, Png, Unknown };

constexpr unsigned char kJpegMagic[] = {0xFF, 0xD8};
constexpr unsigned char kPngMagic[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kRgbaBytes = 4;
constexpr const char* kBadJpeg = "truncated or corrupt JPEG: ";
constexpr const char* kBadPng = "truncated or corrupt PNG: ";

template <size_t N>
bool startsWith(const unsigned char* data, size_t size, const unsigned char (&magic)[N]) {
    return size >= N && std::memcmp(data, magic, N) == 0;
}

bool nameEndsWith(const std::string& name, const char* extension) {
    const size_t length = std::strlen(extension);
    if (name.size() < length) {
        return false;
    }
    return std::equal(name.end() - length, name.end(), extension, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

PictureFormat formatFromName(const std::string& name) {
    if (nameEndsWith(name, ".jpg") || nameEndsWith(name, ".jpeg")) {
        return PictureFormat::Jpeg;
    }
    if (nameEndsWith(name, ".png")) {
        return PictureFormat::Png;
    }
    return PictureFormat::Unknown;
}

// The content decides; a misnamed file still loads. The name only speaks for bytes that
// carry no signature the kit knows, and then the decoder it names gives the reason.
PictureFormat detectFormat(const unsigned char* data, size_t size, const std::string& name) {
    if (startsWith(data, size, kJpegMagic)) {
        return PictureFormat::Jpeg;
    }
    if (startsWith(data, size, kPngMagic)) {
        return PictureFormat::Png;
    }
    if (kitDetail::unreadPictureFormat(data, size) != nullptr) {
        return PictureFormat::Unknown;
    }
    return formatFromName(name);
}

std::string notReadable(const unsigned char* data, size_t size) {
    std::string reason = "not a JPEG or PNG picture";
    if (const char* format = kitDetail::unreadPictureFormat(data, size)) {
        reason += std::string(" (looks like ") + format + ")";
    }
    return reason;
}

std::string sizeText(long long width, long long height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Runs on the header's claim alone, so a hostile header costs nothing but this check.
bool fitsLimits(long long width, long long height, const ofDecodeLimits& limits,
                std::string& reason) {
    if (width <= 0 || height <= 0) {
        reason = "picture " + sizeText(width, height) + " has no pixels";
        return false;
    }
    if (width > limits.maxDimension || height > limits.maxDimension) {
        reason = "picture " + sizeText(width, height) + " is larger than the " +
                 std::to_string(limits.maxDimension) + " pixel texture limit";
        return false;
    }
    const unsigned long long pixels =
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    if (pixels > limits.maxPixels) {
        reason = "picture " + sizeText(width, height) + " has more than the " +
                 std::to_string(limits.maxPixels) + " pixels allowed";
        return false;
    }
    return true;
}

void allocateRgba(int width, int height, ofDecodedImage& image) {
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * kRgbaBytes);
}

struct TurboJpegHandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboJpegHandle = std::unique_ptr<void, TurboJpegHandleCloser>;

bool isCmyk(int jpegColorspace) {
    return jpegColorspace == TJCS_CMYK || jpegColorspace == TJCS_YCCK;
}

// CMYK JPEGs in the wild come from Adobe software, which stores the inks inverted
// (255 = no ink); libjpeg hands them over as stored. Without a colour profile the plain
// product of each ink with black is the conversion every viewer falls back on.
void cmykToRgbaInPlace(std::vector<unsigned char>& pixels) {
    for (size_t i = 0; i < pixels.size(); i += kRgbaBytes) {
        const unsigned black = pixels[i + 3];
        for (size_t channel = 0; channel < 3; ++channel) {
            pixels[i + channel] =
                static_cast<unsigned char>((pixels[i + channel] * black + 127) / 255);
        }
        pixels[i + 3] = 255;
    }
}

// The frame header gives the bits per sample. TurboJPEG reads only 8, and would report
// any other depth as damage.
int jpegSamplePrecision(const unsigned char* data, size_t size) {
    for (size_t at = 2; at + 4 < size && data[at] == 0xFF;) {
        const unsigned char code = data[at + 1];
        if (code == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {  // markers without a length
            at += 2;
            continue;
        }
        const bool startOfFrame =
            code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (startOfFrame) {
            return data[at + 4];
        }
        if (code == 0xDA || code == 0xD9) {  // the scan or the end came first
            return 0;
        }
        at += 2 + (size_t(data[at + 2]) << 8 | data[at + 3]);
    }
    return 0;
}

std::string jpegFailure(void* handle) {
    return kBadJpeg + std::string(tjGetErrorStr2(handle));
}

// Any warning counts as failure: libjpeg turns a truncated or damaged stream into a
// warning and fills the rest with grey, and a half-grey picture must not pass as loaded.
// Stopping at the first warning also keeps hostile input from costing a full decode.
bool decodeJpeg(const unsigned char* data, size_t size, const ofDecodeLimits& limits,
                ofDecodedImage& image, std::string& reason) {
    const TurboJpegHandle handle(tjInitDecompress());
    if (!handle) {
        reason = std::string("cannot start the JPEG decoder: ") + tjGetErrorStr2(nullptr);
        return false;
    }
    const int precision = jpegSamplePrecision(data, size);
    if (precision != 0 && precision != 8) {
        reason = std::to_string(precision) + "-bit JPEG is not supported";
        return false;
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) !=
        0) {
        reason = jpegFailure(handle.get());
        return false;
    }
    // TurboJPEG reports success when the data ends before the frame header.
    if (width == 0 || height == 0) {
        reason = kBadJpeg + std::string("the data ends before the picture size");
        return false;
    }
    if (!fitsLimits(width, height, limits, reason)) {
        return false;
    }
    allocateRgba(width, height, image);
    const int pixelFormat = isCmyk(colorspace) ? TJPF_CMYK : TJPF_RGBA;
    // LIMITSCANS refuses progressive files built from thousands of tiny scans, whose
    // decode time has no bound otherwise.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle.get(), data, size, image.rgba.data(), width, 0, height, pixelFormat,
                      flags) != 0) {
        reason = jpegFailure(handle.get());
        return false;
    }
    if (isCmyk(colorspace)) {
        cmykToRgbaInPlace(image.rgba);
    }
    return true;
}

// What libpng reads from, and where its error handler leaves the message before it jumps
// back: the message must outlive the jump, so it lives here rather than in a string.
struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t at;
    // Rows libpng has still to decode, counting each interlace pass's rows apart.
    size_t rowsLeft;
    bool lastRowDecoded;
    size_t readLimit;  // once the last row is decoded
    char message[160];
};

// Once the last row is decoded the picture is complete. What libpng still reads is the
// end of the compressed stream and the checksums, a few bytes in a sound file, which are
// worth checking; in a file with surplus image data it would be all of that data, which
// may be gigabytes. So the reading goes on only this far past the last row.
constexpr size_t kPngBytesAfterTheLastRow = 16 << 10;
// How the reading jumps back: an error, or the stop after the last row.
constexpr int kPngFailed = 1;
constexpr int kPngStoppedAfterTheLastRow = 2;

void readPngBytes(png_structp png, png_bytep out, size_t length) {
    PngSource& source = *static_cast<PngSource*>(png_get_io_ptr(png));
    if (source.lastRowDecoded && length > source.readLimit - source.at) {
        png_longjmp(png, kPngStoppedAfterTheLastRow);
    }
    if (length > source.size - source.at) {
        png_error(png, "the data ends before the picture does");
    }
    std::memcpy(out, source.data + source.at, length);
    source.at += length;
}

// Called once for every row libpng decodes, before it moves the row into the picture.
void noteDecodedRow(png_structp png, png_row_infop, png_bytep) {
    PngSource& source = *static_cast<PngSource*>(png_get_io_ptr(png));
    if (source.rowsLeft > 0 && --source.rowsLeft == 0) {
        source.lastRowDecoded = true;
        source.readLimit = std::min(source.size, source.at + kPngBytesAfterTheLastRow);
    }
}

// An interlaced picture comes in seven passes, each a smaller picture of its own; on
// small pictures some passes hold no pixels and no rows.
size_t rowsToDecode(png_structp png, png_infop info) {
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
        return height;
    }
    size_t rows = 0;
    for (int pass = 0; pass < 7; ++pass) {
        if (PNG_PASS_COLS(width, pass) > 0) rows += PNG_PASS_ROWS(height, pass);
    }
    return rows;
}

[[noreturn]] void keepPngError(png_structp png, png_const_charp message) {
    PngSource& source = *static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source.message, sizeof(source.message), "%s", message);
    png_longjmp(png, kPngFailed);
}

// Warnings (a damaged text chunk, an odd colour profile) leave the pixels intact.
void ignorePngWarning(png_structp, png_const_charp) {}

class PngReader {
public:
    explicit PngReader(PngSource& source)
        : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, keepPngError,
                                     ignorePngWarning)),
          info(png ? png_create_info_struct(png) : nullptr) {
        if (png) png_set_read_fn(png, &source, readPngBytes);
    }
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    png_structp png;
    png_infop info;
};

// Chunks other than those that make the pixels (text, profiles, unknown chunks, ...) are
// skipped without being decompressed, so thousands of compressed text chunks cost no
// more than reading past them. libpng's own bounds on how many ancillary chunks it keeps
// and how large one may grow when decompressed stay as a second line for whatever it
// still processes.
constexpr png_uint_32 kPngAncillaryChunkLimit = 64;
constexpr png_alloc_size_t kPngChunkByteLimit = png_alloc_size_t(1) << 20;
constexpr png_byte kPngGammaChunks[] = "gAMA\0sRGB";

void boundAncillaryChunks(png_structp png) {
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kPngGammaChunks, 2);
    png_set_chunk_cache_max(png, kPngAncillaryChunkLimit);
    png_set_chunk_malloc_max(png, kPngChunkByteLimit);
}

// Every colour type and depth becomes 8-bit RGBA: palettes and low depths expanded,
// palette and single-colour transparency turned into alpha, 16-bit samples rounded,
// grey copied into red, green and blue, and opaque alpha added where there is none. A
// file that states its gamma is brought to sRGB, as viewers show it; a file that does
// not is taken as sRGB, 16-bit files included (photo editors write them that way).
void transformToRgba(png_structp png, png_infop info) {
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    int intent = 0;
    png_fixed_point fileGamma = 0;
    if (!png_get_sRGB(png, info, &intent) && png_get_gAMA_fixed(png, info, &fileGamma)) {
        png_set_gamma_fixed(png, PNG_DEFAULT_sRGB, fileGamma);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// libpng reports errors by jumping back to the setjmp here, so this frame holds nothing
// that needs destroying: the pixels and row pointers belong to the caller. Reading stops
// shortly after the last row (pngBytesAfterTheLastRow): surplus image data, later chunks
// and the end chunk are never read.
bool readPngRows(PngReader& reader, PngSource& source, const ofDecodeLimits& limits,
                 ofDecodedImage& image, std::vector<png_bytep>& rows, std::string& reason) {
    png_structp png = reader.png;
    png_infop info = reader.info;
    switch (setjmp(png_jmpbuf(png))) {
        case 0:
            break;
        case kPngStoppedAfterTheLastRow:
            return true;
        default:
            return false;
    }
    boundAncillaryChunks(png);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!fitsLimits(width, height, limits, reason)) {
        return false;
    }
    source.rowsLeft = rowsToDecode(png, info);
    png_set_read_user_transform_fn(png, noteDecodedRow);
    transformToRgba(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * kRgbaBytes) {
        png_error(png, "cannot convert this colour type to RGBA");
    }
    allocateRgba(static_cast<int>(width), static_cast<int>(height), image);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = image.rgba.data() + size_t(y) * width * kRgbaBytes;
    }
    png_read_image(png, rows.data());
    return true;
}

std::uint32_t readBigEndian32(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

// Chunk types are four letters; anything else is damage and must not reach the one-line
// reason as raw bytes.
std::string chunkName(const std::string& type) {
    const bool letters = std::all_of(type.begin(), type.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) != 0;
    });
    return letters ? type : "a damaged";
}

// libpng sets aside the length a chunk claims before reading it, so a hundred-byte file
// claiming a 2 GB text chunk would make it reserve 2 GB. A chunk longer than the bytes
// left is damage anyway, and walking the chunk headers costs next to nothing.
bool pngChunksFitInData(const unsigned char* data, size_t size, std::string& reason) {
    constexpr size_t kChunkFraming = 12;  // length, type, checksum
    for (size_t at = sizeof(kPngMagic); at + kChunkFraming <= size;) {
        const std::uint32_t length = readBigEndian32(data + at);
        const std::string type(reinterpret_cast<const char*>(data + at + 4), 4);
        if (length > size - at - kChunkFraming) {
            reason = kBadPng + chunkName(type) + " chunk runs past the end of the data";
            return false;
        }
        if (type == "IEND") {
            break;
        }
        at += kChunkFraming + length;
    }
    return true;
}

// Warnings (a damaged text chunk, an odd colour profile) leave the pixels intact and are
// accepted; errors, a bad checksum on image data among them, are not.
bool decodePng(const unsigned char* data, size_t size, const ofDecodeLimits& limits,
               ofDecodedImage& image, std::string& reason) {
    if (!pngChunksFitInData(data, size, reason)) {
        return false;
    }
    PngSource source{data, size, 0, 0, false, 0, "libpng could not start"};
    PngReader reader(source);
    std::vector<png_bytep> rows;
    if (!reader.png || !reader.info || !readPngRows(reader, source, limits, image, rows, reason)) {
        if (reason.empty()) reason = kBadPng + std::string(source.message);
        return false;
    }
    return true;
}

bool decodeByFormat(PictureFormat format, const unsigned char* data, size_t size,
                    const ofDecodeLimits& limits, ofDecodedImage& image, std::string& reason) {
    switch (format) {
        case PictureFormat::Jpeg:
            return decodeJpeg(data, size, limits, image, reason);
        case PictureFormat::Png:
            return decodePng(data, size, limits, image, reason);
        case PictureFormat::Unknown:
            break;
    }
    reason = notReadable(data, size);
    return false;
}

}  // namespace

size_t ofLargestPictureFile(const ofDecodeLimits& limits) {
    constexpr size_t kBytesPerPixel = 9;
    constexpr size_t kMetadataBytes = size_t(16) << 20;
    const size_t side = static_cast<size_t>(std::max(limits.maxDimension, 0));
    const size_t pixels = std::min(limits.maxPixels, side * side);
    return pixels * kBytesPerPixel + kMetadataBytes;
}

bool ofDecodeImage(const unsigned char* data, size_t size, const std::string& nameHint,
                   const ofDecodeLimits& limits, ofDecodedImage& out, std::string& reason) {
    // Emptied first so that no path, not even an early failure, leaves an old picture.
    out = ofDecodedImage{};
    reason.clear();
    if (data == nullptr || size == 0) {
        reason = "no picture data (0 bytes)";
        return false;
    }
    ofDecodedImage decoded;
    if (!decodeByFormat(detectFormat(data, size, nameHint), data, size, limits, decoded, reason)) {
        return false;
    }
    out = std::move(decoded);
    return true;
}
