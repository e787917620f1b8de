#include "ofFbo.h"

#include <string>
#include <utility>

#include "../utils/ofLog.h"
#include "ofRenderTarget.h"

ofFbo::~ofFbo() {
    release();
}

ofFbo::ofFbo(ofFbo&& other) noexcept {
    *this = std::move(other);
}

ofFbo& ofFbo::operator=(ofFbo&& other) noexcept {
    if (this != &other) {
        release();
        std::swap(framebuffer, other.framebuffer);
        std::swap(depthStencil, other.depthStencil);
        texture = std::move(other.texture);
    }
    return *this;
}

void ofFbo::release() {
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (depthStencil != 0) glDeleteRenderbuffers(1, &depthStencil);
    framebuffer = depthStencil = 0;
    texture.clear();
}

void ofFbo::allocate(int width, int height, int internalFormat, int numSamples) {
    release();
    if (numSamples != 0) {
        ofLog(OF_LOG_WARNING, "ofFbo: multisampling is not supported; allocating " +
                                  std::to_string(numSamples) + " samples as one");
    }
    if (width == 0) width = ofGetWindowTarget().width;
    if (height == 0) height = ofGetWindowTarget().height;
    if (!texture.allocate(width, height, internalFormat)) return;

    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE,
                           texture.getTextureId(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencil);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, ofGetCurrentTarget().framebuffer);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ofLog(OF_LOG_ERROR, "ofFbo: framebuffer " + std::to_string(width) + "x" +
                                std::to_string(height) + " is incomplete (status " +
                                std::to_string(status) + ")");
    }
}

void ofFbo::begin(bool setupScreen) {
    if (!isAllocated()) {
        ofLog(OF_LOG_ERROR,
              "ofFbo: begin() on a framebuffer without storage; drawing stays "
              "where it was");
        ofPushRenderTarget(ofGetCurrentTarget(), setupScreen);
        return;
    }
    ofPushRenderTarget(
        {framebuffer, static_cast<int>(getWidth()), static_cast<int>(getHeight()), false},
        setupScreen);
}

void ofFbo::end() {
    ofPopRenderTarget();
}

void ofFbo::draw(float x, float y) const {
    texture.draw(x, y);
}

void ofFbo::draw(float x, float y, float w, float h) const {
    texture.draw(x, y, w, h);
}
