#pragma once

#include <memory>

// Everything the kit remembers between calls lives in one object, in one place: the
// running application and its window, the loop, the clock, the input, the style, the
// render-target stack and the process-wide settings. Each part is declared here and
// defined in the private header of the file that implements it, which alone reaches it
// through ofKit().
//
// The object is made on first use and never destroyed, so an application's exit() or
// destructor may call the kit at any point of the process's end: no part of the state can
// have been destroyed before them. Detaching the loop from an application (ofEndApp)
// returns every per-run part to how it starts, so one process can run applications one
// after another, each from the same state.

class ofContextResources;
struct ofClockState;
struct ofGraphicsState;
struct ofInputRecord;
struct ofLoopState;
struct ofPagePictureState;
struct ofRunnerState;
struct ofSettingsState;
struct ofTargetState;
struct ofWindowSystemState;
template <typename Signature>
class ofHookList;

struct ofKitState {
    ofKitState();
    ~ofKitState();
    ofKitState(const ofKitState&) = delete;
    ofKitState& operator=(const ofKitState&) = delete;

    const std::unique_ptr<ofRunnerState> runner;
    const std::unique_ptr<ofLoopState> loop;
    const std::unique_ptr<ofClockState> time;
    const std::unique_ptr<ofInputRecord> input;
    const std::unique_ptr<ofGraphicsState> graphics;
    const std::unique_ptr<ofTargetState> targets;
    const std::unique_ptr<ofSettingsState> settings;
    const std::unique_ptr<ofWindowSystemState> windowSystem;
    // Owned by their handles, so they outlive the runs they were added around.
    const std::unique_ptr<ofHookList<bool(int)>> updateGates;
    // Those of the context the kit draws in (the newest window's).
    ofContextResources* contextResources = nullptr;
    // The pictures a browser page decoded, by the names they are loaded by (ofPagePictures).
    const std::unique_ptr<ofPagePictureState> pagePictures;
    // Headless contexts alive on EGL's one surfaceless display, which may only be
    // terminated when the last of them goes.
    int surfacelessContexts = 0;
    // Whether the process's end runs the kit's shutdown (ofShutdown.h).
    bool shutdownRegistered = false;
};

ofKitState& ofKit();
