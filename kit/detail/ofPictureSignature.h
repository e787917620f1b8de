#pragma once

#include <cstddef>

namespace kitDetail {

// Names the picture format that the bytes start like, among common formats the kit does
// not read (BMP, GIF, TIFF, WebP, the Netpbm family, JPEG 2000, JPEG XL, AVIF, HEIF), so
// a refusal can say what the file is; nullptr when they look like none of them.
const char* unreadPictureFormat(const unsigned char* data, size_t size);

}  // namespace kitDetail
