/*
 * Runs the application's frames and passes input on to it. Attach binds the application and its
 * window, start calls setup() and a first update(), and then idle and display take turns through
 * frameRequested: idle updates and asks for a redisplay, display draws, presents and clears the
 * flag. An end request, kept in endStatus, stops both steps and the input entry points until
 * detach resets the state.
 */
#include "ofMainLoop.h"

#include <string>

#include "../gl/ofGLDebug.h"
#include "../gl/ofRenderTarget.h"
#include "../graphics/ofGraphics.h"
#include "../graphics/ofGraphicsHooks.h"
#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofEndSignals.h"
#include "ofInputHooks.h"
#include "ofInputState.h"
#include "ofKeyRelease.h"
#include "ofKitState.h"
#include "ofTime.h"
#include "ofTimeHooks.h"

namespace {

ofLoopState& state() {
    return ofKit().loop;
}

// Attached and not asked to end: once an ending is asked for, the application sees no
// more frames or events before its exit().
bool running(const ofLoopState& s) {
    return s.app && !s.endStatus;
}

// The pointer is not counted before the first frame: until then the application sees
// (0, 0) whatever the window system reports.
ofBaseApp* pointerReceiver(int x, int y) {
    ofLoopState& s = state();
    if (!running(s) || !s.frameDisplayed) return nullptr;
    // The application's members and the kit's own record are both written before the handler runs,
    // so inside it they agree with its arguments.
    s.app->mouseX = x;
    s.app->mouseY = y;
    ofSetMousePosition(x, y);
    return s.app;
}

void applyRequestedShape() {
    ofLoopState& s = state();
    // A side of 0 or less counts as no request, and the window keeps its shape.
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
    if (!running(s)) return;
    // Tested before frameRequested, so a signal ends the run even while a frame is still waiting
    // to be displayed. SIGINT is 2, which gives status 130.
    if (const int signal = ofPendingEndSignal()) {
        ofMainLoopRequestEnd(128 + signal);
        return;
    }
    if (s.frameRequested) return;
    // The wait comes before the measurement so that the estimated rate includes it, and before
    // update() so that the application reads the time at which the frame really starts.
    ofWaitForFrameStart();
    ofUpdateFrameRate();
    s.app->update();
    s.frameRequested = true;
    s.window->requestRedisplay();
}

void ofMainLoopDisplay() {
    ofLoopState& s = state();
    if (!running(s)) return;
    if (!s.frameDisplayed) applyRequestedShape();
    setWindowViewport();
    if (s.backgroundAuto) ofClearToBackground();
    ofSetupScreen();
    s.app->draw();
    s.window->presentFrame();
    if (ofGetGLDebug()) ofReportGLErrors("in frame " + std::to_string(ofGetFrameNum()));
    ofIncrementFrameNum();
    // Set only once the frame is presented, so pointer events that arrive during the first draw()
    // are still ignored.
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
    // The test is for a value being present, not for a nonzero one: after a request with status 0,
    // a later one with 1 changes nothing.
    if (!s.endStatus) s.endStatus = exitStatus;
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

void ofSetBackgroundAuto(bool clearsEachFrame) {
    state().backgroundAuto = clearsEachFrame;
}

void ofNotifyMouseMoved(int x, int y) {
    if (ofBaseApp* app = pointerReceiver(x, y)) app->mouseMoved(x, y);
}

void ofNotifyMouseDragged(int x, int y, int button) {
    if (ofBaseApp* app = pointerReceiver(x, y)) app->mouseDragged(x, y, button);
}

void ofNotifyMousePressed(int x, int y, int button) {
    if (ofBaseApp* app = pointerReceiver(x, y)) app->mousePressed(x, y, button);
}

void ofNotifyMouseReleased(int x, int y, int button) {
    if (ofBaseApp* app = pointerReceiver(x, y)) {
        // An application that overrides both overloads gets two calls for one release, the one
        // with arguments first.
        app->mouseReleased(x, y, button);
        app->mouseReleased();
    }
}

void ofNotifyKeyPressed(int key) {
    ofLoopState& s = state();
    // Unlike pointer events, keys count before the first frame, and they are recorded even with no
    // application attached.
    if (s.endStatus) return;
    ofSetKeyHeld(key, true);
    if (s.app) s.app->keyPressed(key);
    // Asked for after keyPressed, so the application still sees Escape; the release that follows
    // is dropped because endStatus is set by then.
    if (key == OF_KEY_ESC) ofMainLoopRequestEnd(0);
}

void ofNotifyKeyReleased(int releasedKey) {
    ofLoopState& s = state();
    if (s.endStatus) return;
    // Resolved while the pressed key is still marked as held. A key pressed as 'a' and released as
    // 'A' must clear and report 'a', or 'a' would stay held.
    const int key = ofKeyReleasedAs(releasedKey);
    ofSetKeyHeld(key, false);
    if (s.app) s.app->keyReleased(key);
}

void ofNotifyWindowResized(int width, int height) {
    ofLoopState& s = state();
    if (running(s)) s.app->windowResized(width, height);
}
