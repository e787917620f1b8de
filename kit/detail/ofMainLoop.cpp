/*
 * Steps an attached application through its run on the LoopState held by the kit. After attach and
 * start, a backend calls idle and display: idle paces the frame, updates and requests a redisplay,
 * display draws and presents, and frameRequested holds further idle calls back until that has
 * happened. Once endStatus is set both steps return at once, and detach puts the state back for
 * the next run.
 */
#include "ofMainLoop.h"

#include <string>

#include "../app/ofAppBaseWindow.h"
#include "../app/ofBaseApp.h"
#include "../app/ofEndSignals.h"
#include "../app/ofInputState.h"
#include "../app/ofTime.h"
#include "../gl/ofGLDebug.h"
#include "../graphics/ofGraphics.h"
#include "ofGraphicsHooks.h"
#include "ofInputHooks.h"
#include "ofKitState.h"
#include "ofRenderTarget.h"
#include "ofTimeHooks.h"
#include "ofUpdateGateHooks.h"

namespace {

kitDetail::LoopState& state() {
    return *kitDetail::kit().loop;
}

void applyRequestedShape() {
    kitDetail::LoopState& s = state();
    // Both sides start at 0, meaning that no shape was asked for.
    if (s.requestedWidth > 0 && s.requestedHeight > 0) {
        s.window->setWindowShape(s.requestedWidth, s.requestedHeight);
    }
}

// Binding the window target again sets the viewport the kit uses for the whole window.
void setWindowViewport() {
    const kitDetail::RenderTarget& window = kitDetail::getWindowTarget();
    kitDetail::setWindowTarget(window.framebuffer, window.width, window.height);
}

}  // namespace

void kitDetail::mainLoopAttach(ofBaseApp& app, ofAppBaseWindow& window) {
    kitDetail::LoopState& s = state();
    s.app = &app;
    s.window = &window;
    app.mouseX = app.mouseY = 0;
    kitDetail::setMousePosition(0, 0);
}

void kitDetail::mainLoopStart() {
    kitDetail::LoopState& s = state();
    if (!s.app) return;
    if (ofGetGLDebug()) ofReportGLErrors("before setup()");
    ofResetElapsedTimeCounter();
    s.app->setup();
    // Called without asking the gates, so the application has been updated once before its first
    // draw() even if a gate refuses frame 0.
    s.app->update();
}

void kitDetail::mainLoopIdle() {
    kitDetail::LoopState& s = state();
    if (!kitDetail::mainLoopRunning()) return;
    // Checked ahead of frameRequested, so a window that never displays its frame cannot hold up
    // the end. SIGTERM is 15, which gives status 143.
    if (const int signal = ofGetEndSignal()) {
        kitDetail::mainLoopRequestEnd(128 + signal);
        return;
    }
    if (s.frameRequested) return;
    // Waiting first puts the pause inside the measured step and lets update() read the time at
    // which the frame starts.
    kitDetail::waitForFrameStart();
    kitDetail::updateFrameRate();
    // The number is that of the frame about to be drawn, 0 for the first. A refusal skips only
    // update(): the redisplay is still requested below.
    if (kitDetail::updateGatesAllow(ofGetFrameNum())) s.app->update();
    s.frameRequested = true;
    s.window->requestRedisplay();
}

void kitDetail::mainLoopDisplay() {
    kitDetail::LoopState& s = state();
    if (!kitDetail::mainLoopRunning()) return;
    if (!s.frameDisplayed) applyRequestedShape();
    setWindowViewport();
    if (s.backgroundAuto) ofClearToBackground();
    ofSetupScreen();
    s.app->draw();
    s.window->presentFrame();
    if (ofGetGLDebug()) ofReportGLErrors("in frame " + std::to_string(ofGetFrameNum()));
    // Counted after the error report, which therefore names the frame just drawn.
    kitDetail::incrementFrameNum();
    s.frameDisplayed = true;
    s.frameRequested = false;
}

void kitDetail::mainLoopDetach() {
    // The application and window are plain borrowed pointers, so this forgets them without
    // destroying either.
    state() = kitDetail::LoopState{};
    kitDetail::resetFrameCounters();
    kitDetail::resetInputState();
    kitDetail::resetRenderTargets();
    // Also gives the starting style to the GL, so detach has to run while the context is still
    // there.
    kitDetail::resetGraphicsState();
}

void kitDetail::mainLoopRequestEnd(int exitStatus) {
    kitDetail::LoopState& s = state();
    // An optional tells a requested status of 0 from no request at all.
    if (!s.endStatus) s.endStatus = exitStatus;
}

bool kitDetail::mainLoopRunning() {
    const kitDetail::LoopState& s = state();
    return s.app && !s.endStatus;
}

bool kitDetail::mainLoopEndRequested() {
    return state().endStatus.has_value();
}

std::optional<int> kitDetail::mainLoopEndStatus() {
    return state().endStatus;
}

void kitDetail::mainLoopRequestShape(int width, int height) {
    // Only stored here. Display applies it before the first frame, so a request made after that
    // frame has no effect through the loop.
    kitDetail::LoopState& s = state();
    s.requestedWidth = width;
    s.requestedHeight = height;
}
