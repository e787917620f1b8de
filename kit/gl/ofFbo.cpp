#include "ofFbo.h"

#include <string>

#include "../utils/ofLog.h"
#include "ofGLDebug.h"
#include "ofRenderTarget.h"

void ofFbo::release() {
    framebuffer_.reset();
    depthStencil_.reset();
    texture_.clear();
}

void ofFbo::allocate(int width, int height, int internalFormat, int numSamples) {
    release();
    if (numSamples != 0) {
        ofLog(OF_LOG_WARNING, "ofFbo: multisampling is not supported; allocating " +
                                  std::to_string(numSamples) + " samples as one");
    }
    if (width == 0) width = ofGetWindowTarget().width;
    if (height == 0) height = ofGetWindowTarget().height;
    if (!texture_.allocate(width, height, internalFormat)) return;

    depthStencil_ = ofCreateRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    framebuffer_ = ofCreateFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE,
                           texture_.getTextureId(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencil_.get());
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, ofGetCurrentTarget().framebuffer);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ofLog(OF_LOG_ERROR, "ofFbo: framebuffer " + std::to_string(width) + "x" +
                                std::to_string(height) + " is incomplete (" +
                                ofFramebufferStatusName(status) + ")");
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
        {framebuffer_.get(), static_cast<int>(getWidth()), static_cast<int>(getHeight()), false},
        setupScreen);
}

void ofFbo::end() {
    ofPopRenderTarget();
}

void ofFbo::draw(float x, float y) const {
    texture_.draw(x, y);
}

void ofFbo::draw(float x, float y, float w, float h) const {
    texture_.draw(x, y, w, h);
}
