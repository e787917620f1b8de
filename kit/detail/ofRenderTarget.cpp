#include "ofRenderTarget.h"

#include "ofImmediate.h"
#include "ofKitState.h"

namespace {

kitDetail::TargetState& state() {
    return *kitDetail::kit().targets;
}

// The viewport is widened to the next powers of two, anchored at the target's top-left
// corner as the target shows it. Dividing by a power of two is exact in binary floating
// point, so whole-pixel vertices land exactly on whole pixels and interpolated texture
// coordinates hit texel centres exactly: copies with linear filtering stay bit-exact.
// The framebuffer's own bounds still clip everything drawn beyond the target.
int viewportExtent(int size) {
    int extent = 1;
    while (extent < size) extent *= 2;
    return extent;
}

void bind(const kitDetail::RenderTarget& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    const int width = viewportExtent(target.width), height = viewportExtent(target.height);
    glViewport(0, target.yDown ? target.height - height : 0, width, height);
}

}  // namespace

void kitDetail::loadScreenProjection(const kitDetail::RenderTarget& target) {
    const float w = static_cast<float>(target.width > 0 ? target.width : 1);
    const float h = static_cast<float>(target.height > 0 ? target.height : 1);
    const float viewportW = static_cast<float>(viewportExtent(target.width));
    const float viewportH = static_cast<float>(viewportExtent(target.height));
    const float eyeDistance = (h / 2.f) / 0.57735026919f;  // tan(30 degrees)
    const float nearPlane = eyeDistance / 10.f, farPlane = eyeDistance * 10.f;
    const float depthScale = -(farPlane + nearPlane) / (farPlane - nearPlane);
    const float depthOffset = -2.f * farPlane * nearPlane / (farPlane - nearPlane);
    const float ySign = target.yDown ? -1.f : 1.f;
    // Where the target's centre lands in normalised device coordinates; points off the
    // plane z = 0 converge towards it.
    const float centreX = w / viewportW - 1.f;
    const float centreY = ySign * (h / viewportH - 1.f);
    // Column-major, as the GL expects.
    const float projection[16] = {2.f / viewportW,
                                  0,
                                  0,
                                  0,  //
                                  0,
                                  ySign * 2.f / viewportH,
                                  0,
                                  0,  //
                                  -centreX / eyeDistance,
                                  -centreY / eyeDistance,  //
                                  depthScale / eyeDistance,
                                  -1.f / eyeDistance,  //
                                  -1.f,
                                  -ySign,
                                  (depthOffset - depthScale * eyeDistance) / eyeDistance,
                                  1.f};
    kitDetail::immediate::matrixMode(kitDetail::immediate::MatrixStack::Projection);
    kitDetail::immediate::loadMatrix(projection);
    kitDetail::immediate::matrixMode(kitDetail::immediate::MatrixStack::ModelView);
    kitDetail::immediate::loadIdentity();
}

void kitDetail::setWindowTarget(GLuint framebuffer, int width, int height) {
    kitDetail::TargetState& s = state();
    s.window = {framebuffer, width, height, true, true};
    if (s.current.isWindow) {
        s.current = s.window;
        bind(s.current);
    }
}

const kitDetail::RenderTarget& kitDetail::getWindowTarget() {
    return state().window;
}
const kitDetail::RenderTarget& kitDetail::getCurrentTarget() {
    return state().current;
}

void kitDetail::pushRenderTarget(const kitDetail::RenderTarget& target, bool setupScreen) {
    kitDetail::TargetState& s = state();
    s.saved.push_back(s.current);
    s.current = target;
    bind(target);
    kitDetail::immediate::matrixMode(kitDetail::immediate::MatrixStack::Projection);
    kitDetail::immediate::pushMatrix();
    kitDetail::immediate::matrixMode(kitDetail::immediate::MatrixStack::ModelView);
    kitDetail::immediate::pushMatrix();
    if (setupScreen) loadScreenProjection(target);
}

void kitDetail::popRenderTarget() {
    kitDetail::TargetState& s = state();
    if (s.saved.empty()) return;
    kitDetail::immediate::matrixMode(kitDetail::immediate::MatrixStack::Projection);
    kitDetail::immediate::popMatrix();
    kitDetail::immediate::matrixMode(kitDetail::immediate::MatrixStack::ModelView);
    kitDetail::immediate::popMatrix();
    s.current = s.saved.back().isWindow ? s.window : s.saved.back();
    s.saved.pop_back();
    bind(s.current);
}

void kitDetail::resetRenderTargets() {
    while (!state().saved.empty()) kitDetail::popRenderTarget();
    kitDetail::TargetState& s = state();
    s.current = s.window;
    bind(s.current);
}
