#include "ofMainLoop.h"

#include <string>

#include "../app/ofAppBaseWindow.h"
#include "../app/ofBaseApp.h"
#include "../app/ofInputState.h"
#include "../app/ofTime.h"
#include "../gl/ofGLDebug.h"
#include "../graphics/ofGraphics.h"
#include "ofEndSignals.h"
#include "ofGraphicsHooks.h"
#include "ofInputHooks.h"
#include "ofKitState.h"
#include "ofRenderTarget.h"
#include "ofTimeHooks.h"
#include "ofUpdateGateHooks.h"

namespace {

ofLoopState& state() {
    return *ofKit().loop;
}

void applyRequestedShape() {
    ofLoopState& s = state();
    if (s.requestedWidth > 0 && s.requestedHeight > 0) {
        s.window->setWindowShape(s.requestedWidth, s.requestedHeight);
    }
}

// Binding the window target again sets the viewport the kit uses for the whole window.
void setWindowViewport() {
    const ofRenderTarget& window = ofGetWindowTarget();
    ofSetWindowTarget(window.framebuffer, window.width, window.height);
}

}  // namespace

void ofMainLoopAttach(ofBaseApp& app, ofAppBaseWindow& window) {
    ofLoopState& s = state();
    s.app = &app;
    s.window = &window;
    app.mouseX = app.mouseY = 0;
    ofSetMousePosition(0, 0);
}

void ofMainLoopStart() {
    ofLoopState& s = state();
    if (!s.app) return;
    if (ofGetGLDebug()) ofReportGLErrors("before setup()");
    ofResetElapsedTimeCounter();
    s.app->setup();
    s.app->update();
}

void ofMainLoopIdle() {
    ofLoopState& s = state();
    if (!ofMainLoopRunning()) return;
    if (const int signal = ofPendingEndSignal()) {
        ofMainLoopRequestEnd(128 + signal);
        return;
    }
    if (s.frameRequested) return;
    ofWaitForFrameStart();
    ofUpdateFrameRate();
    if (ofUpdateGatesAllow(ofGetFrameNum())) s.app->update();
    s.frameRequested = true;
    s.window->requestRedisplay();
}

void ofMainLoopDisplay() {
    ofLoopState& s = state();
    if (!ofMainLoopRunning()) return;
    if (!s.frameDisplayed) applyRequestedShape();
    setWindowViewport();
    if (s.backgroundAuto) ofClearToBackground();
    ofSetupScreen();
    s.app->draw();
    s.window->presentFrame();
    if (ofGetGLDebug()) ofReportGLErrors("in frame " + std::to_string(ofGetFrameNum()));
    ofIncrementFrameNum();
    s.frameDisplayed = true;
    s.frameRequested = false;
}

void ofMainLoopDetach() {
    state() = ofLoopState{};
    ofResetFrameCounters();
    ofResetInputState();
    ofResetRenderTargets();
    ofResetGraphicsState();
}

void ofMainLoopRequestEnd(int exitStatus) {
    ofLoopState& s = state();
    if (!s.endStatus) s.endStatus = exitStatus;
}

bool ofMainLoopRunning() {
    const ofLoopState& s = state();
    return s.app && !s.endStatus;
}

bool ofMainLoopEndRequested() {
    return state().endStatus.has_value();
}

std::optional<int> ofMainLoopEndStatus() {
    return state().endStatus;
}

void ofMainLoopRequestShape(int width, int height) {
    ofLoopState& s = state();
    s.requestedWidth = width;
    s.requestedHeight = height;
}
