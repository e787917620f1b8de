// The kit writes picture files through libpng and libjpeg-turbo, which its web build does
// not have: in a page every write is refused in one line, in the words ofImage::saveImage
// uses there.
#include "ofImageEncoder.h"

bool ofWriteImageFile(const std::string& path, const unsigned char*, int, int,
                      std::string& reason) {
    reason = path + ": a page writes no picture files";
    return false;
}
