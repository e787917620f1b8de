/*
 * Holds already decoded pictures by name in the kit's shared state. One function stores them; the
 * other finds one, checks it against the limits and copies it out.
 */
#include "ofPagePictures.h"

#include <utility>

#include "../detail/ofKitState.h"
#include "../detail/ofPagePictureState.h"

void ofPutPagePicture(const std::string& name, std::vector<unsigned char> rgba, int width,
                      int height) {
    // Indexing creates the entry or finds the old one, so a second picture under the same name
    // replaces the first.
    ofDecodedImage& picture = kitDetail::kit().pagePictures->byName[name];
    picture.width = width;
    picture.height = height;
    picture.rgba = std::move(rgba);
}

bool ofTakePagePicture(const std::string& name, const ofDecodeLimits& limits, ofDecodedImage& out,
                       std::string& reason) {
    out = ofDecodedImage{};
    const auto& pictures = kitDetail::kit().pagePictures->byName;
    const auto found = pictures.find(name);
    if (found == pictures.end()) {
        reason = "the page could not fetch or decode " + name;
        return false;
    }
    const ofDecodedImage& picture = found->second;
    // Widened before multiplying: 65536 x 32768 is 2147483648, one more than a 32-bit int holds.
    if (picture.width > limits.maxDimension || picture.height > limits.maxDimension ||
        static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) >
            limits.maxPixels) {
        reason = "the picture is " + std::to_string(picture.width) + "x" +
                 std::to_string(picture.height) + ", beyond the largest texture";
        return false;
    }
    // Copied, not moved, so the same name can be loaded again.
    out = picture;
    return true;
}
