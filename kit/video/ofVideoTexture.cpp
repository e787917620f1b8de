#include "ofVideoTexture.h"

#include <utility>

#include "ofVideoStream.h"

ofVideoTexture::ofVideoTexture() = default;

ofVideoTexture::~ofVideoTexture() = default;

bool ofVideoTexture::open(std::unique_ptr<ofVideoStream> stream) {
    if (!texture_.allocate(stream->getWidth(), stream->getHeight(), GL_RGBA)) return false;
    stream_ = std::move(stream);
    return true;
}

void ofVideoTexture::shut() {
    stream_.reset();
    texture_.clear();
    frameNew_ = false;
}

void ofVideoTexture::show(const unsigned char* rgba) {
    texture_.loadData(rgba, stream_->getWidth(), stream_->getHeight());
    frameNew_ = true;
}

void ofVideoTexture::draw(float x, float y) const {
    texture_.draw(x, y);
}

void ofVideoTexture::draw(float x, float y, float w, float h) const {
    texture_.draw(x, y, w, h);
}

float ofVideoTexture::getWidth() const {
    return stream_ ? static_cast<float>(stream_->getWidth()) : 0.f;
}

float ofVideoTexture::getHeight() const {
    return stream_ ? static_cast<float>(stream_->getHeight()) : 0.f;
}
