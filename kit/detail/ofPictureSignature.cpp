#include "ofPictureSignature.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

bool hasAt(const unsigned char* data, size_t size, size_t offset, const char* bytes,
           size_t length) {
    return size >= offset + length && std::memcmp(data + offset, bytes, length) == 0;
}

template <size_t N>
bool hasAt(const unsigned char* data, size_t size, size_t offset, const char (&bytes)[N]) {
    return hasAt(data, size, offset, bytes, N - 1);
}

// "BM" alone starts many a text file; a BMP follows it with a file header and the size
// of one of the few header layouts there are.
bool looksLikeBmp(const unsigned char* data, size_t size) {
    if (!hasAt(data, size, 0, "BM") || size < 18) return false;
    const std::uint32_t headerSize = std::uint32_t(data[14]) | std::uint32_t(data[15]) << 8 |
                                     std::uint32_t(data[16]) << 16 | std::uint32_t(data[17]) << 24;
    for (const std::uint32_t known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        if (headerSize == known) return true;
    }
    return false;
}

// P1 to P7, then white space: the Netpbm formats, which only differ in the digit.
const char* netpbmFormat(const unsigned char* data, size_t size) {
    if (size < 3 || data[0] != 'P' || std::strchr(" \t\r\n", data[2]) == nullptr ||
        data[2] == '\0') {
        return nullptr;
    }
    switch (data[1]) {
        case '1':
        case '4':
            return "PBM";
        case '2':
        case '5':
            return "PGM";
        case '3':
        case '6':
            return "PPM";
        case '7':
            return "PAM";
        default:
            return nullptr;
    }
}

// ISO media files name their kind in the brand of their first box.
const char* isoMediaFormat(const unsigned char* data, size_t size) {
    if (!hasAt(data, size, 4, "ftyp")) return nullptr;
    if (hasAt(data, size, 8, "avif") || hasAt(data, size, 8, "avis")) return "AVIF";
    for (const char* brand : {"heic", "heix", "heif", "mif1", "msf1"}) {
        if (hasAt(data, size, 8, brand, 4)) return "HEIF";
    }
    return nullptr;
}

}  // namespace

const char* kitDetail::unreadPictureFormat(const unsigned char* data, size_t size) {
    if (data == nullptr) return nullptr;
    if (hasAt(data, size, 0, "GIF87a") || hasAt(data, size, 0, "GIF89a")) return "GIF";
    if (hasAt(data, size, 0, "II*\0") || hasAt(data, size, 0, "MM\0*")) return "TIFF";
    if (hasAt(data, size, 0, "RIFF") && hasAt(data, size, 8, "WEBP")) return "WebP";
    if (hasAt(data, size, 0, "\0\0\0\x0CjP  \r\n\x87\n") ||
        hasAt(data, size, 0, "\xFF\x4F\xFF\x51")) {
        return "JPEG 2000";
    }
    if (hasAt(data, size, 0, "\xFF\x0A") || hasAt(data, size, 0, "\0\0\0\x0CJXL \r\n\x87\n")) {
        return "JPEG XL";
    }
    if (looksLikeBmp(data, size)) return "BMP";
    if (const char* netpbm = netpbmFormat(data, size)) return netpbm;
    return isoMediaFormat(data, size);
}
