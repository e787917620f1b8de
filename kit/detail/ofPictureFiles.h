#pragma once

#include <string>

#include "../graphics/ofImageDecoder.h"

// Where ofImage's pictures come from and go: files decoded and written through libjpeg-turbo
// and libpng on the desktop; in a page, the pictures the page handed over, and no writes.
namespace kitDetail {

bool readPicture(const std::string& path, const ofDecodeLimits& limits, ofDecodedImage& decoded,
                 std::string& reason);
bool writePicture(const std::string& path, const unsigned char* rgba, int width, int height,
                  std::string& reason);

}  // namespace kitDetail
