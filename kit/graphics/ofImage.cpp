#include "ofImage.h"

#include "../utils/ofDataPath.h"
#include "../utils/ofInputFile.h"
#include "../utils/ofLog.h"
#include "ofImageDecoder.h"

namespace {

ofDecodeLimits textureLimits() {
    ofDecodeLimits limits;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &largest);
    if (largest > 0 && largest < limits.maxDimension) limits.maxDimension = largest;
    return limits;
}

}  // namespace

bool ofImage::loadImage(const std::string& path) {
    clear();
    std::vector<unsigned char> bytes;
    std::string reason;
    ofDecodedImage decoded;
    const ofDecodeLimits limits = textureLimits();
    const bool loaded =
        ofReadRegularFile(ofToDataPath(path), ofLargestPictureFile(limits), bytes, reason) &&
        ofDecodeImage(bytes.data(), bytes.size(), path, limits, decoded, reason);
    if (!loaded) {
        ofLog(OF_LOG_ERROR, "Couldn't load image from " + path);
        // One error line per failure, and why it failed on a warning line of its own.
        ofLog(OF_LOG_WARNING, "ofImage: " + reason);
        return false;
    }
    width = decoded.width;
    height = decoded.height;
    pixels = std::move(decoded.rgba);
    texture.loadData(pixels.data(), width, height);
    return true;
}

void ofImage::clear() {
    width = height = 0;
    pixels.clear();
    texture.clear();
}

void ofImage::draw(float x, float y) const {
    texture.draw(x, y);
}

void ofImage::draw(float x, float y, float w, float h) const {
    texture.draw(x, y, w, h);
}
