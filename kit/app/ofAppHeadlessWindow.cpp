#include "ofAppHeadlessWindow.h"

#include <algorithm>

#include "../gl/ofRenderTarget.h"
#include "../graphics/ofGraphics.h"
#include "../utils/ofLog.h"

void ofAppHeadlessWindow::setupOpenGL(int w, int h, int /*screenMode*/) {
    if (!context.create()) {
        ofLog(OF_LOG_FATAL_ERROR, "ofAppHeadlessWindow: no GL context could be created");
        return;
    }
    resizeFramebuffer(w, h);
    ofClearToBackground();
}

void ofAppHeadlessWindow::runAppViaInfiniteLoop(ofBaseApp* /*app*/) {
    ofLog(OF_LOG_ERROR, "ofAppHeadlessWindow: the run loop is not available yet");
}

void ofAppHeadlessWindow::resizeFramebuffer(int w, int h) {
    width = w;
    height = h;
    framebuffer.allocate(w, h, GL_RGBA);
    ofSetWindowTarget(framebuffer.getFbo(), w, h);
}

void ofAppHeadlessWindow::setWindowShape(int w, int h) {
    if (w == width && h == height) return;
    resizeFramebuffer(w, h);
}

void ofAppHeadlessWindow::setWindowTitle(const std::string& newTitle) {
    title = newTitle;
}

void ofAppHeadlessWindow::readPixels(std::vector<unsigned char>& rgba) const {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    rgba.resize(rowBytes * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.getFbo());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ofGetCurrentTarget().framebuffer);
    // The GL counts rows from the bottom; a window's pixels are read from the top.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(rgba.begin() + top * rowBytes, rgba.begin() + (top + 1) * rowBytes,
                         rgba.begin() + bottom * rowBytes);
    }
}
