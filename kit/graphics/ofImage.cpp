#include "ofImage.h"

#include <algorithm>
#include <utility>

#include "../detail/ofGLPlatform.h"
#include "../detail/ofPictureFiles.h"
#include "../detail/ofRenderTarget.h"
#include "../detail/ofWindowPixels.h"
#include "../utils/ofLog.h"
#include "ofImageDecoder.h"

namespace {

ofDecodeLimits textureLimits() {
    ofDecodeLimits limits;
    const GLint largest = kitDetail::largestTextureSide(OF_TEXTURE_RECTANGLE);
    if (largest > 0 && largest < limits.maxDimension) limits.maxDimension = largest;
    return limits;
}

}  // namespace

ofImage::ofImage(ofImage&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::exchange(other.pixels_, {})),
      texture_(std::move(other.texture_)) {}

ofImage& ofImage::operator=(ofImage&& other) noexcept {
    if (this != &other) {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        pixels_ = std::exchange(other.pixels_, {});
        texture_ = std::move(other.texture_);
    }
    return *this;
}

bool ofImage::loadImage(const std::string& path) {
    clear();
    std::string reason;
    ofDecodedImage decoded;
    const ofDecodeLimits limits = usesTexture_ ? textureLimits() : ofDecodeLimits::memoryOnly();
    const bool loaded = kitDetail::readPicture(path, limits, decoded, reason);
    if (!loaded) {
        ofLog(OF_LOG_ERROR, "Couldn't load image from " + path);
        // One error line per failure, and why it failed on a warning line of its own.
        ofLog(OF_LOG_WARNING, "ofImage: " + reason);
        return false;
    }
    setFromPixels(std::move(decoded.rgba), decoded.width, decoded.height);
    return true;
}

void ofImage::setFromPixels(std::vector<unsigned char> rgba, int newWidth, int newHeight) {
    width_ = newWidth;
    height_ = newHeight;
    pixels_ = std::move(rgba);
    if (usesTexture_) texture_.loadData(pixels_.data(), width_, height_);
}

void ofImage::clear() {
    width_ = height_ = 0;
    pixels_.clear();
    texture_.clear();
}

void ofImage::draw(float x, float y) const {
    texture_.draw(x, y);
}

void ofImage::draw(float x, float y, float w, float h) const {
    texture_.draw(x, y, w, h);
}

bool ofImage::saveImage(const std::string& path) const {
    std::string reason;
    if (!isAllocated()) {
        reason = "the image holds no pixels";
    } else {
        if (kitDetail::writePicture(path, pixels_.data(), width_, height_, reason)) return true;
    }
    ofLog(OF_LOG_ERROR, "Couldn't save image to " + path);
    ofLog(OF_LOG_WARNING, "ofImage: " + reason);
    return false;
}

void ofImage::grabScreen(int x, int y, int w, int h) {
    clear();
    const kitDetail::RenderTarget& window = kitDetail::getWindowTarget();
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + w, window.width), bottom = std::min(y + h, window.height);
    if (right <= left || bottom <= top) return;
    std::vector<unsigned char> whole;
    kitDetail::readWindowPixels(window.framebuffer, window.width, window.height, whole);
    width_ = right - left;
    height_ = bottom - top;
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    for (int row = 0; row < height_; ++row) {
        const size_t from = (static_cast<size_t>(top + row) * window.width + left) * 4;
        std::copy_n(whole.begin() + from, rowBytes, pixels_.begin() + row * rowBytes);
    }
    texture_.loadData(pixels_.data(), width_, height_);
}

bool ofSaveScreen(const std::string& path) {
    ofImage screen;
    screen.grabScreen(0, 0, kitDetail::getWindowTarget().width,
                      kitDetail::getWindowTarget().height);
    return screen.saveImage(path);
}
