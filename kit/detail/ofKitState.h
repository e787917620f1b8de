#pragma once

#include <memory>

template <typename Signature>
class ofHookList;

namespace kitDetail {

// Everything the kit remembers between calls lives in one object, in one place: the
// running application and its window, the loop, the clock, the input, the style, the
// render-target stack and the process-wide settings. Each part is declared here and
// defined in the private header of the file that implements it, which alone reaches it
// through kit().
//
// The object is made on first use and never destroyed, so an application's exit() or
// destructor may call the kit at any point of the process's end: no part of the state can
// have been destroyed before them. Detaching the loop from an application (ofEndApp)
// returns every per-run part to how it starts, so one process can run applications one
// after another, each from the same state.

class ContextResources;
struct ClockState;
struct GraphicsState;
struct InputRecord;
struct LoopState;
struct PagePictureState;
struct RunnerState;
struct SettingsState;
struct TargetState;
struct WindowSystemState;

struct KitState {
    KitState();
    ~KitState();
    KitState(const KitState&) = delete;
    KitState& operator=(const KitState&) = delete;

    const std::unique_ptr<RunnerState> runner;
    const std::unique_ptr<LoopState> loop;
    const std::unique_ptr<ClockState> time;
    const std::unique_ptr<InputRecord> input;
    const std::unique_ptr<GraphicsState> graphics;
    const std::unique_ptr<TargetState> targets;
    const std::unique_ptr<SettingsState> settings;
    const std::unique_ptr<WindowSystemState> windowSystem;
    // Owned by their handles, so they outlive the runs they were added around.
    const std::unique_ptr<ofHookList<bool(int)>> updateGates;
    // Those of the context the kit draws in (the newest window's).
    ContextResources* contextResources = nullptr;
    // The pictures a browser page decoded, by the names they are loaded by (ofPagePictures).
    const std::unique_ptr<PagePictureState> pagePictures;
    // Headless contexts alive on EGL's one surfaceless display, which may only be
    // terminated when the last of them goes.
    int surfacelessContexts = 0;
    // Whether the process's end runs the kit's shutdown (ofShutdown.h).
    bool shutdownRegistered = false;
};

KitState& kit();

}  // namespace kitDetail
