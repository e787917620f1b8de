#include "ofTexture.h"

#include <string>
#include <utility>

#include "../utils/ofLog.h"
#include "ofQuad.h"

namespace {

bool isFloatFormat(int internalFormat) {
    return internalFormat == GL_RGBA32F_ARB || internalFormat == GL_RGB32F_ARB ||
           internalFormat == GL_RGBA16F_ARB || internalFormat == GL_RGB16F_ARB;
}

}  // namespace

ofTexture::~ofTexture() {
    clear();
}

ofTexture::ofTexture(ofTexture&& other) noexcept {
    *this = std::move(other);
}

ofTexture& ofTexture::operator=(ofTexture&& other) noexcept {
    if (this != &other) {
        clear();
        std::swap(id, other.id);
        std::swap(width, other.width);
        std::swap(height, other.height);
        std::swap(internalFormat, other.internalFormat);
    }
    return *this;
}

bool ofTexture::allocate(int w, int h, int format) {
    clear();
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &largest);
    if (w < 0 || h < 0 || w > largest || h > largest) {
        ofLog(OF_LOG_ERROR, "ofTexture: cannot create a " + std::to_string(w) + "x" +
                                std::to_string(h) + " texture (largest is " +
                                std::to_string(largest) + ")");
        return false;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_RECTANGLE, id);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, format, w, h, 0, GL_RGBA,
                 isFloatFormat(format) ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        ofLog(OF_LOG_ERROR, "ofTexture: the GL could not create a " + std::to_string(w) + "x" +
                                std::to_string(h) + " texture (GL error " + std::to_string(error) +
                                ")");
        clear();
        return false;
    }
    width = w;
    height = h;
    internalFormat = format;
    return true;
}

void ofTexture::loadData(const unsigned char* rgba, int w, int h) {
    if (!isAllocated() || w != width || h != height) {
        if (!allocate(w, h, GL_RGBA)) return;
    }
    glBindTexture(GL_TEXTURE_RECTANGLE, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
}

void ofTexture::clear() {
    if (id != 0) glDeleteTextures(1, &id);
    id = 0;
    width = height = 0;
    internalFormat = 0;
}

void ofTexture::draw(float x, float y) const {
    draw(x, y, getWidth(), getHeight());
}

void ofTexture::draw(float x, float y, float w, float h) const {
    if (!isAllocated()) return;
    glEnable(GL_TEXTURE_RECTANGLE);
    glBindTexture(GL_TEXTURE_RECTANGLE, id);
    ofDrawTexturedQuad(x, y, w, h, 0, 0, getWidth(), getHeight());
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glDisable(GL_TEXTURE_RECTANGLE);
}
