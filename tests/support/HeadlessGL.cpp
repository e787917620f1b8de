#include "HeadlessGL.h"

#include "detail/ofGraphicsHooks.h"
#include "detail/ofRenderTarget.h"
#include "ofGraphics.h"

namespace {

bool windowCreated = false;

}  // namespace

ofAppHeadlessWindow& headlessWindow() {
    static ofAppHeadlessWindow window;
    static const bool created = (window.setupOpenGL(640, 480, 0), windowCreated = true);
    (void)created;
    return window;
}

bool headlessWindowCreated() {
    return windowCreated;
}

void resetKitState() {
    ofAppHeadlessWindow& window = headlessWindow();
    window.setWindowShape(640, 480);
    kitDetail::resetRenderTargets();
    kitDetail::resetGraphicsState();
    ofSetupScreen();
    ofClear(0, 255);
}

std::vector<float> readTexels(const ofFbo& fbo) {
    return readTexels(fbo.getTextureReference());
}

std::vector<float> readTexels(const ofTexture& texture) {
    std::vector<float> texels;
    texture.readPixels(texels);
    return texels;
}

Texel texelAt(const std::vector<float>& texels, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {texels[i], texels[i + 1], texels[i + 2], texels[i + 3]};
}

void writeTexels(ofFbo& fbo, const std::vector<float>& texels) {
    const ofTexture& texture = fbo.getTextureReference();
    const GLenum target = texture.getTextureTarget();
    glBindTexture(target, texture.getTextureId());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(target, 0, 0, 0, static_cast<int>(texture.getWidth()),
                    static_cast<int>(texture.getHeight()), GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(target, 0);
}

std::vector<unsigned char> readWindow() {
    std::vector<unsigned char> rgba;
    headlessWindow().readPixels(rgba);
    return rgba;
}
