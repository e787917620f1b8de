/*
 * Brings a window, an application and the kit's loop together through one shared RunnerState.
 * ofSetupOpenGL() has to come first, as ofRunApp() refuses to start without a window. A run
 * attaches the application, starts the loop, hands control to the window and then ends the
 * application; it returns to its caller unless an exit status was asked for.
 */
#include "ofAppRunner.h"

#include <cstdlib>

#include "../detail/ofKitState.h"
#include "../detail/ofMainLoop.h"
#include "../detail/ofRunnerState.h"
#include "../detail/ofShutdown.h"
#include "../utils/ofLog.h"
#include "ofAppBaseWindow.h"
#include "ofEndSignals.h"

namespace {

kitDetail::RunnerState& state() {
    return *kitDetail::kit().runner;
}

}  // namespace

void ofSetupOpenGL(ofAppBaseWindow* window, int width, int height, int screenMode) {
    // Stored before set-up, so ofGetWindowPtr() already gives this window while it is being set
    // up.
    state().window = window;
    window->setupOpenGL(width, height, screenMode);
}

void ofRunApp(ofBaseApp* app) {
    // Ownership is taken at once, so an application that the other overload turns away is still
    // destroyed.
    ofRunApp(std::shared_ptr<ofBaseApp>(app));
}

void ofRunApp(std::shared_ptr<ofBaseApp> app) {
    kitDetail::RunnerState& s = state();
    if (!s.window) {
        ofLog(OF_LOG_FATAL_ERROR, "ofRunApp: no window; call ofSetupOpenGL first");
        return;
    }
    if (s.app) {
        ofLog(OF_LOG_ERROR, "ofRunApp: an application is already running");
        return;
    }
    s.app = std::move(app);
    // Lives past ofEndApp(), so a first signal during the application's exit() is only recorded.
    const ofScopedEndSignals endSignals;
    kitDetail::mainLoopAttach(*s.app, *s.window);
    // A run that already ended leaves the shutdown nothing to end.
    kitDetail::shutdownAtExit();
    // Comes before the loop starts, so that a clock the window installs is already in use by then.
    s.window->installCallbacks();
    kitDetail::mainLoopStart();
    s.window->runAppViaInfiniteLoop(s.app.get());
    // Read before the application's end resets the loop.
    const std::optional<int> exitStatus = kitDetail::mainLoopEndStatus();
    ofEndApp();
    if (!exitStatus) return;
    // Only on the way out of the process: a run that simply returned keeps the resources for the
    // next one.
    if (ofAppBaseWindow* window = state().window) window->releaseContextResources();
    std::exit(*exitStatus);
}

void ofEndApp() {
    kitDetail::RunnerState& s = state();
    if (!s.app) return;
    // Moved out first, so that an exit() or a destructor that ends the process (and so
    // calls this again from the exit callback) cannot end the application twice.
    std::shared_ptr<ofBaseApp> app = std::move(s.app);
    app->exit();
    // The loop lets go of the application before it may be destroyed. A caller holding its own
    // shared_ptr keeps the object alive beyond reset().
    kitDetail::mainLoopDetach();
    app.reset();
}

void kitDetail::endAppWithoutWindowSystem() {
    // Only exit() is called; the application stays in the state, neither detached nor destroyed.
    if (const std::shared_ptr<ofBaseApp>& app = state().app) app->exit();
}

void ofExit(int status) {
    kitDetail::mainLoopRequestEnd(status);
}

ofAppBaseWindow* ofGetWindowPtr() {
    return state().window;
}

int ofGetWidth() {
    const ofAppBaseWindow* window = state().window;
    return window ? window->getWidth() : 0;
}

int ofGetHeight() {
    const ofAppBaseWindow* window = state().window;
    return window ? window->getHeight() : 0;
}

void ofSetWindowShape(int width, int height) {
    kitDetail::mainLoopRequestShape(width, height);
    if (ofAppBaseWindow* window = state().window) window->setWindowShape(width, height);
}

void ofSetWindowTitle(const std::string& title) {
    if (ofAppBaseWindow* window = state().window) window->setWindowTitle(title);
}

void ofSetVerticalSync(bool sync) {
    if (ofAppBaseWindow* window = state().window) window->setVerticalSync(sync);
}
