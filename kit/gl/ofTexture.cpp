#include "ofTexture.h"

#include <string>

#include "../utils/ofLog.h"
#include "ofGLDebug.h"
#include "ofQuad.h"

namespace {

bool isFloatFormat(int internalFormat) {
    return internalFormat == GL_RGBA32F_ARB || internalFormat == GL_RGB32F_ARB ||
           internalFormat == GL_RGBA16F_ARB || internalFormat == GL_RGB16F_ARB;
}

std::string sizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

template <typename Channel>
void readTexels(GLuint name, GLenum type, int width, int height, std::vector<Channel>& rgba) {
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (rgba.empty()) return;
#ifdef __EMSCRIPTEN__
    // WebGL reads textures only through a framebuffer, and float ones only as floats.
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    const ofFramebufferHandle reader = ofCreateFramebuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, reader.get());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, name,
                           0);
    glReadPixels(0, 0, width, height, GL_RGBA, type, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
#else
    glBindTexture(GL_TEXTURE_RECTANGLE, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, type, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
#endif
}

}  // namespace

bool ofTexture::allocate(int w, int h, int format) {
    clear();
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &largest);
    if (w < 0 || h < 0 || w > largest || h > largest) {
        ofLog(OF_LOG_ERROR, "ofTexture: cannot create a " + sizeText(w, h) +
                                " texture (largest is " + std::to_string(largest) + ")");
        return false;
    }
    ofTextureHandle texture = ofCreateTexture();
    glBindTexture(GL_TEXTURE_RECTANGLE, texture.get());
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, format, w, h, 0, GL_RGBA,
                 isFloatFormat(format) ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    const bool created = ofBoundTextureHasStorage(GL_TEXTURE_RECTANGLE, w, h);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    if (!created) {
        ofLog(OF_LOG_ERROR, "ofTexture: the GL could not create a " + sizeText(w, h) +
                                " texture; its error flag is left pending for the caller");
        return false;
    }
    name_ = std::move(texture);
    width_ = w;
    height_ = h;
    internalFormat_ = format;
    return true;
}

void ofTexture::loadData(const unsigned char* rgba, int w, int h) {
    if (!isAllocated() || w != width_ || h != height_) {
        if (!allocate(w, h, GL_RGBA)) return;
    }
    glBindTexture(GL_TEXTURE_RECTANGLE, name_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
}

void ofTexture::readPixels(std::vector<float>& rgba) const {
    readTexels(name_.get(), GL_FLOAT, static_cast<int>(getWidth()), static_cast<int>(getHeight()),
               rgba);
}

void ofTexture::readPixels(std::vector<unsigned char>& rgba) const {
    readTexels(name_.get(), GL_UNSIGNED_BYTE, static_cast<int>(getWidth()),
               static_cast<int>(getHeight()), rgba);
}

void ofTexture::clear() {
    name_.reset();
    width_ = height_ = 0;
    internalFormat_ = 0;
}

void ofTexture::draw(float x, float y) const {
    draw(x, y, getWidth(), getHeight());
}

void ofTexture::draw(float x, float y, float w, float h) const {
    if (!isAllocated()) return;
    glEnable(GL_TEXTURE_RECTANGLE);
    glBindTexture(GL_TEXTURE_RECTANGLE, name_.get());
    ofDrawTexturedQuad(x, y, w, h, 0, 0, getWidth(), getHeight());
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glDisable(GL_TEXTURE_RECTANGLE);
}
