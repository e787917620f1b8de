#include "ofImageDecoder.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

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
// carry neither signature, and then the decoder it names gives the reason.
PictureFormat detectFormat(const unsigned char* data, size_t size, const std::string& name) {
    if (startsWith(data, size, kJpegMagic)) {
        return PictureFormat::Jpeg;
    }
    if (startsWith(data, size, kPngMagic)) {
        return PictureFormat::Png;
    }
    return formatFromName(name);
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

// png_image_finish_read frees on its own; on every other path the guard does (freeing
// twice is harmless).
struct PngImageGuard {
    png_image image;
    PngImageGuard() {
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImageGuard() { png_image_free(&image); }
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

bool pngFailed(const png_image& image, int result) {
    return result == 0 || (image.warning_or_error & PNG_IMAGE_ERROR) != 0;
}

std::string pngFailure(const png_image& image) {
    return kBadPng + std::string(image.message);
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
    PngImageGuard guard;
    png_image& png = guard.image;
    if (pngFailed(png, png_image_begin_read_from_memory(&png, data, size))) {
        reason = pngFailure(png);
        return false;
    }
    if (!fitsLimits(png.width, png.height, limits, reason)) {
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    // 16-bit files without gamma information come from photo editors that write sRGB;
    // libpng would otherwise take them as linear and brighten them.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    allocateRgba(static_cast<int>(png.width), static_cast<int>(png.height), image);
    const auto rowStride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(png));
    if (pngFailed(png,
                  png_image_finish_read(&png, nullptr, image.rgba.data(), rowStride, nullptr))) {
        reason = pngFailure(png);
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
    reason = "not a JPEG or PNG picture";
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
