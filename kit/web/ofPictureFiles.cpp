#include "../detail/ofPictureFiles.h"

#include "../graphics/ofPagePictures.h"

bool kitDetail::readPicture(const std::string& path, const ofDecodeLimits& limits,
                            ofDecodedImage& decoded, std::string& reason) {
    return ofTakePagePicture(path, limits, decoded, reason);
}

bool kitDetail::writePicture(const std::string&, const unsigned char*, int, int,
                             std::string& reason) {
    reason = "a page writes no picture files";
    return false;
}
