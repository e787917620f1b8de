#pragma once

#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../app/ofInputState.h"
#include "../graphics/ofGraphics.h"
#include "../utils/ofHooks.h"
#include "../utils/ofLog.h"
#include "ofFramePacer.h"
#include "ofRenderTarget.h"
#include "ofTimeHooks.h"

class ofAppBaseWindow;
class ofAppGlutWindow;
class ofBaseApp;
class ofContextResources;

// Everything the kit remembers between calls lives in one object, in one place: the
// running application and its window, the loop, the clock, the input, the style, the
// render-target stack and the process-wide settings. Each part is reached through ofKit()
// by the file that implements it.
//
// The object is made on first use and never destroyed, so an application's exit() or
// destructor may call the kit at any point of the process's end: no part of the state can
// have been destroyed before them. Detaching the loop from an application (ofEndApp)
// returns every per-run part to how it starts, so one process can run applications one
// after another, each from the same state.

// The application the runner owns and the window it runs in.
struct ofRunnerState {
    ofAppBaseWindow* window = nullptr;
    std::shared_ptr<ofBaseApp> app;
};

struct ofLoopState {
    ofBaseApp* app = nullptr;
    ofAppBaseWindow* window = nullptr;
    bool frameDisplayed = false;
    // Asked for by the idle step and not yet displayed. A window system may run its idle
    // function many times before it shows the window; waiting for the frame keeps each
    // update paired with its draw.
    bool frameRequested = false;
    bool backgroundAuto = true;
    int requestedWidth = 0, requestedHeight = 0;
    // The exit status an ending asked for (ofMainLoopRequestEnd).
    std::optional<int> endStatus;
};

struct ofClockState {
    // Empty: the system's monotonic clock, and a sleep of the calling thread.
    ofClock clock;
    ofSleeper sleeper;
    ofFramePacer pacer;
    double startTime = ofSystemSeconds();
    double previousStepTime = startTime;
    float frameRate = ofStartFrameRate;
    int frameNum = 0;
};

// Character codes and special keys (window-system codes from 0 to 255, offset by 256).
constexpr int ofKeyCodeCount = 2 * OF_KEY_SPECIAL_OFFSET;

struct ofInputRecord {
    int mouseX = 0, mouseY = 0;
    // The button of the last press, which a window system's drag events do not name.
    int heldButton = 0;
    std::bitset<ofKeyCodeCount> heldKeys;
};

struct ofGraphicsState {
    ofStyle style;
    std::vector<ofStyle> savedStyles;
    ofColor background{200, 200, 200, 255};
    // The unit circle at `circleResolution` points, kept for the next ellipse.
    std::vector<float> circle;
    int circleResolution = 0;
};

// Drawing goes to the window until a framebuffer is begun.
struct ofTargetState {
    ofRenderTarget window{0, 0, 0, true, true};
    ofRenderTarget current = window;
    std::vector<ofRenderTarget> saved;
};

struct ofSettingsState {
    // Unset until first asked for: then the default beside the executable.
    std::optional<std::string> dataRoot;
    ofLogLevel logLevel = OF_LOG_NOTICE;
    ofLogSink logSink;
    // Unset until first asked for: then KELVRA_GL_DEBUG decides.
    std::optional<bool> glDebug;
};

// The GLUT window's backend state, for GLUT's callbacks and the X error handlers, which
// carry no user pointer: the window while it exists, and what the X errors reported.
struct ofWindowSystemState {
    ofAppGlutWindow* window = nullptr;
    unsigned long watchedWindow = 0;
    bool watchedWindowGone = false;
    // Only the first X error is logged.
    bool errorReported = false;
};

struct ofKitState {
    ofRunnerState runner;
    ofLoopState loop;
    ofClockState time;
    ofInputRecord input;
    ofGraphicsState graphics;
    ofTargetState targets;
    ofSettingsState settings;
    ofWindowSystemState windowSystem;
    // Owned by their handles, so they outlive the runs they were added around.
    ofHookList<bool(int)> updateGates;
    // Those of the context the kit draws in (the newest window's).
    ofContextResources* contextResources = nullptr;
    // Headless contexts alive on EGL's one surfaceless display, which may only be
    // terminated when the last of them goes.
    int surfacelessContexts = 0;
    // Whether the process's end runs the kit's shutdown (ofShutdown.h).
    bool shutdownRegistered = false;
};

ofKitState& ofKit();
