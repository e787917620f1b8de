#include "../detail/ofPictureFiles.h"

#include <vector>

#include "../graphics/ofImageEncoder.h"
#include "../utils/ofDataPath.h"
#include "../utils/ofInputFile.h"

bool kitDetail::readPicture(const std::string& path, const ofDecodeLimits& limits,
                            ofDecodedImage& decoded, std::string& reason) {
    std::vector<unsigned char> bytes;
    return ofReadRegularFile(ofToDataPath(path), ofLargestPictureFile(limits), bytes, reason) &&
           ofDecodeImage(bytes.data(), bytes.size(), path, limits, decoded, reason);
}

bool kitDetail::writePicture(const std::string& path, const unsigned char* rgba, int width,
                             int height, std::string& reason) {
    return ofWriteImageFile(ofToDataPath(path), rgba, width, height, reason);
}
