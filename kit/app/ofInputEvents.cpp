/*
 * Passes a window's input on to the application, updating the kit's record of pointer and keys
 * before the application's slot runs. Pointer events need a running loop that has displayed a
 * frame, while key events are dropped only once an end has been asked for.
 */
#include "ofInputEvents.h"

#include "../detail/ofInputHooks.h"
#include "../detail/ofKeyRelease.h"
#include "../detail/ofKitState.h"
#include "../detail/ofMainLoop.h"
#include "ofBaseApp.h"
#include "ofInputState.h"

namespace {

kitDetail::LoopState& state() {
    return *kitDetail::kit().loop;
}

// The pointer is not counted before the first frame: until then the application sees
// (0, 0) whatever the window system reports.
ofBaseApp* pointerReceiver(int x, int y) {
    // Null tells the caller to drop the event, and then no position is stored either.
    kitDetail::LoopState& s = state();
    if (!kitDetail::mainLoopRunning() || !s.frameDisplayed) return nullptr;
    s.app->mouseX = x;
    s.app->mouseY = y;
    kitDetail::setMousePosition(x, y);
    return s.app;
}

}  // namespace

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
        // Both release slots are called, so an application overriding both hears of one release
        // twice.
        app->mouseReleased(x, y, button);
        app->mouseReleased();
    }
}

void ofNotifyKeyPressed(int key) {
    kitDetail::LoopState& s = state();
    if (s.endStatus) return;
    kitDetail::setKeyHeld(key, true);
    if (s.app) s.app->keyPressed(key);
    // Asked for last, so the application still gets the Escape press itself.
    if (key == OF_KEY_ESC) kitDetail::mainLoopRequestEnd(0);
}

void ofNotifyKeyReleased(int releasedKey) {
    kitDetail::LoopState& s = state();
    if (s.endStatus) return;
    // The translated key serves both calls below, so the held state and keyReleased() agree.
    const int key = kitDetail::keyReleasedAs(releasedKey);
    kitDetail::setKeyHeld(key, false);
    if (s.app) s.app->keyReleased(key);
}

void ofNotifyWindowResized(int width, int height) {
    kitDetail::LoopState& s = state();
    if (kitDetail::mainLoopRunning()) s.app->windowResized(width, height);
}
