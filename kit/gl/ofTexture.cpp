#include "ofTexture.h"

#include <string>

#include "../utils/ofLog.h"
#include "ofGLDebug.h"
#include "ofQuad.h"
#include "ofSampler.h"

namespace {

bool isFloatFormat(int internalFormat) {
    return internalFormat == GL_RGBA32F_ARB || internalFormat == GL_RGB32F_ARB ||
           internalFormat == GL_RGBA16F_ARB || internalFormat == GL_RGB16F_ARB;
}

std::string sizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

template <typename Channel>
void readTexels(GLuint name, GLenum target, GLenum type, int width, int height,
                std::vector<Channel>& rgba) {
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (rgba.empty()) return;
#ifdef __EMSCRIPTEN__
    // WebGL reads textures only through a framebuffer, and float ones only as floats.
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    const ofFramebufferHandle reader = ofCreateFramebuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, reader.get());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, type, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
#else
    glBindTexture(target, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, 0, GL_RGBA, type, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(target, 0);
#endif
}

}  // namespace

bool ofTexture::allocate(int w, int h, int format, GLenum target) {
    clear();
    if (target != GL_TEXTURE_RECTANGLE && target != GL_TEXTURE_2D) {
        ofLog(OF_LOG_ERROR, "ofTexture: only rectangle and 2-D textures are made here");
        return false;
    }
    GLint largest = 0;
    glGetIntegerv(target == GL_TEXTURE_2D ? GL_MAX_TEXTURE_SIZE : GL_MAX_RECTANGLE_TEXTURE_SIZE,
                  &largest);
    if (w < 0 || h < 0 || w > largest || h > largest) {
        ofLog(OF_LOG_ERROR, "ofTexture: cannot create a " + sizeText(w, h) +
                                " texture (largest is " + std::to_string(largest) + ")");
        return false;
    }
    ofTextureHandle texture = ofCreateTexture();
    glBindTexture(target, texture.get());
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(target, 0, format, w, h, 0, GL_RGBA,
                 isFloatFormat(format) ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    const bool created = ofBoundTextureHasStorage(target, w, h);
    glBindTexture(target, 0);
    if (!created) {
        ofLog(OF_LOG_ERROR, "ofTexture: the GL could not create a " + sizeText(w, h) +
                                " texture; its error flag is left pending for the caller");
        return false;
    }
    name_ = std::move(texture);
    width_ = w;
    height_ = h;
    internalFormat_ = format;
    target_ = target;
    hasMipmaps_ = false;
    return true;
}

void ofTexture::setWrap(GLenum wrapS, GLenum wrapT) {
    if (!isAllocated()) return;
    if (target_ == GL_TEXTURE_RECTANGLE &&
        (wrapS != GL_CLAMP_TO_EDGE || wrapT != GL_CLAMP_TO_EDGE)) {
        ofLog(OF_LOG_WARNING, "ofTexture: a rectangle texture only clamps to its edge");
        return;
    }
    glBindTexture(target_, name_.get());
    glTexParameteri(target_, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glTexParameteri(target_, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    glBindTexture(target_, 0);
}

void ofTexture::setFilter(GLenum minifying, GLenum magnifying) {
    if (!isAllocated()) return;
    ofSamplerSettings asked;
    asked.minifying = minifying;
    if (target_ == GL_TEXTURE_RECTANGLE && asked.readsMipmaps()) {
        ofLog(OF_LOG_WARNING, "ofTexture: a rectangle texture has no mipmaps; filtering linearly");
        minifying = GL_LINEAR;
    }
    glBindTexture(target_, name_.get());
    glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minifying));
    glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magnifying));
    glBindTexture(target_, 0);
}

void ofTexture::generateMipmaps() {
    if (!isAllocated() || target_ != GL_TEXTURE_2D) return;
    glBindTexture(target_, name_.get());
    glGenerateMipmap(target_);
    glBindTexture(target_, 0);
    hasMipmaps_ = true;
}

void ofTexture::loadData(const unsigned char* rgba, int w, int h) {
    if (!isAllocated() || w != width_ || h != height_) {
        if (!allocate(w, h, GL_RGBA, target_)) return;
    }
    glBindTexture(target_, name_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(target_, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(target_, 0);
}

void ofTexture::readPixels(std::vector<float>& rgba) const {
    readTexels(name_.get(), target_, GL_FLOAT, static_cast<int>(getWidth()),
               static_cast<int>(getHeight()), rgba);
}

void ofTexture::readPixels(std::vector<unsigned char>& rgba) const {
    readTexels(name_.get(), target_, GL_UNSIGNED_BYTE, static_cast<int>(getWidth()),
               static_cast<int>(getHeight()), rgba);
}

void ofTexture::clear() {
    name_.reset();
    width_ = height_ = 0;
    internalFormat_ = 0;
    target_ = GL_TEXTURE_RECTANGLE;
    hasMipmaps_ = false;
}

void ofTexture::draw(float x, float y) const {
    draw(x, y, getWidth(), getHeight());
}

void ofTexture::draw(float x, float y, float w, float h) const {
    if (!isAllocated()) return;
    // A rectangle texture is addressed in texels, a 2-D one from 0 to 1.
    const bool rectangle = target_ == GL_TEXTURE_RECTANGLE;
    glEnable(target_);
    glBindTexture(target_, name_.get());
    ofDrawTexturedQuad(x, y, w, h, 0, 0, rectangle ? getWidth() : 1.f,
                       rectangle ? getHeight() : 1.f);
    glBindTexture(target_, 0);
    glDisable(target_);
}
