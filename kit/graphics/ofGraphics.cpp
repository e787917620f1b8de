#include "ofGraphics.h"

#include <cmath>
#include <vector>

#include "../detail/ofGraphicsHooks.h"
#include "../detail/ofImmediate.h"
#include "../detail/ofKitState.h"
#include "../detail/ofMainLoop.h"
#include "../detail/ofRenderTarget.h"
#include "../gl/ofFbo.h"
#include "../gl/ofGL.h"

namespace {

namespace draw = kitDetail::immediate;

kitDetail::GraphicsState& state() {
    return *kitDetail::kit().graphics;
}

void applyColor(const ofColor& c) {
    draw::colour(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f);
}

void applyBlendMode(ofBlendMode mode) {
    if (mode == OF_BLENDMODE_ALPHA) {
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void setColor(const ofColor& c) {
    state().style.color = c;
    applyColor(c);
}

void clearTarget(float r, float g, float b, float a) {
    if (ofFbo* fbo = kitDetail::getCurrentTarget().fbo) {
        fbo->clearColorAndDepth(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
        return;
    }
    glClearColor(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The unit circle at the style's resolution, computed when the resolution changes.
const std::vector<float>& unitCircle(int resolution) {
    kitDetail::GraphicsState& s = state();
    if (s.circleResolution != resolution) {
        s.circle.resize(2 * static_cast<size_t>(resolution));
        const double step = 2.0 * M_PI / resolution;
        for (int i = 0; i < resolution; ++i) {
            s.circle[2 * i] = static_cast<float>(std::cos(step * i));
            s.circle[2 * i + 1] = static_cast<float>(std::sin(step * i));
        }
        s.circleResolution = resolution;
    }
    return s.circle;
}

}  // namespace

void ofEnableAlphaBlending() {
    state().style.blendingMode = OF_BLENDMODE_ALPHA;
    applyBlendMode(OF_BLENDMODE_ALPHA);
}

void ofDisableAlphaBlending() {
    state().style.blendingMode = OF_BLENDMODE_DISABLED;
    applyBlendMode(OF_BLENDMODE_DISABLED);
}

void ofBackground(int gray, int alpha) {
    ofBackground(ofColor(gray, alpha));
}

void ofBackground(const ofColor& color) {
    state().background = color;
    ofClearToBackground();
}

const ofColor& ofGetBackground() {
    return state().background;
}

void ofClearToBackground() {
    const ofColor& c = state().background;
    clearTarget(c.r, c.g, c.b, c.a);
}

void ofClear(float brightness, float alpha) {
    clearTarget(brightness, brightness, brightness, alpha);
}

void ofClear(float r, float g, float b, float a) {
    clearTarget(r, g, b, a);
}

void ofSetColor(int gray) {
    ofSetColor(gray, gray, gray, 255);
}
void ofSetColor(int gray, int alpha) {
    ofSetColor(gray, gray, gray, alpha);
}
void ofSetColor(int r, int g, int b, int a) {
    setColor(ofColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                     static_cast<float>(a)));
}
void ofSetColor(const ofColor& color) {
    setColor(color);
}
void ofSetColor(const ofColor& color, int alpha) {
    ofColor withAlpha = color;
    withAlpha.a = ofColorChannelFromFloat(static_cast<float>(alpha));
    setColor(withAlpha);
}

void ofFill() {
    state().style.fill = OF_FILLED;
}
void ofNoFill() {
    state().style.fill = OF_OUTLINE;
}

void ofEllipse(float x, float y, float width, float height) {
    const ofStyle& style = state().style;
    const std::vector<float>& circle = unitCircle(style.circleResolution);
    const float rx = width / 2.f, ry = height / 2.f;
    draw::begin(style.fill == OF_FILLED ? draw::Primitive::TriangleFan : draw::Primitive::LineLoop);
    for (size_t i = 0; i < circle.size(); i += 2) {
        draw::vertex(x + rx * circle[i], y + ry * circle[i + 1], 0.f);
    }
    draw::end();
}

void ofDrawRectangle(float x, float y, float width, float height) {
    draw::begin(ofGetStyle().fill == OF_FILLED ? draw::Primitive::TriangleFan
                                               : draw::Primitive::LineLoop);
    draw::vertex(x, y, 0.f);
    draw::vertex(x + width, y, 0.f);
    draw::vertex(x + width, y + height, 0.f);
    draw::vertex(x, y + height, 0.f);
    draw::end();
}

void ofDrawRectangle(const ofRectangle& rectangle) {
    ofDrawRectangle(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
}

void ofDrawCircle(float x, float y, float radius) {
    ofEllipse(x, y, 2.f * radius, 2.f * radius);
}

void ofDrawLine(float x1, float y1, float x2, float y2) {
    draw::begin(draw::Primitive::Lines);
    draw::vertex(x1, y1, 0.f);
    draw::vertex(x2, y2, 0.f);
    draw::end();
}

void ofPushStyle() {
    state().savedStyles.push_back(state().style);
}

void ofPopStyle() {
    kitDetail::GraphicsState& s = state();
    if (s.savedStyles.empty()) return;
    s.style = s.savedStyles.back();
    s.savedStyles.pop_back();
    applyColor(s.style.color);
    applyBlendMode(s.style.blendingMode);
}

void kitDetail::resetGraphicsState() {
    kitDetail::GraphicsState& s = state();
    s.style = ofStyle{};
    s.savedStyles.clear();
    s.background = kitDetail::GraphicsState{}.background;
    applyColor(s.style.color);
    applyBlendMode(s.style.blendingMode);
}

const ofStyle& ofGetStyle() {
    return state().style;
}

void ofPushMatrix() {
    draw::matrixMode(draw::MatrixStack::ModelView);
    draw::pushMatrix();
}

void ofPopMatrix() {
    draw::matrixMode(draw::MatrixStack::ModelView);
    draw::popMatrix();
}

void ofTranslate(float x, float y, float z) {
    draw::matrixMode(draw::MatrixStack::ModelView);
    draw::translate(x, y, z);
}

void ofScale(float x, float y, float z) {
    draw::matrixMode(draw::MatrixStack::ModelView);
    draw::scale(x, y, z);
}

void ofSetupScreen() {
    kitDetail::loadScreenProjection(kitDetail::getCurrentTarget());
}

void ofViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
}

void ofSetBackgroundAuto(bool clearsEachFrame) {
    kitDetail::kit().loop->backgroundAuto = clearsEachFrame;
}
