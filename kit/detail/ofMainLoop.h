#pragma once

#include <optional>

class ofAppBaseWindow;
class ofBaseApp;

namespace kitDetail {

// The run loop, written once for every window backend: the runner starts it, and a
// backend drives it by calling the idle and display steps and the input entry points
// from its own event loop (GLUT's callbacks, or a script in the headless window), and the
// input entry points of ofInputEvents.h.
// A private header: applications never call these.

// Binds the loop to the application and its window and puts the pointer at (0, 0).
void mainLoopAttach(ofBaseApp& app, ofAppBaseWindow& window);
// Elapsed-time reset, setup() and the one update() before any frame is displayed.
void mainLoopStart();
// Frame-rate estimate, update(), and a request to display the frame; nothing while the
// frame asked for last has not been displayed yet. After SIGINT or SIGTERM it asks for
// the end instead, with status 128 + the signal's number.
void mainLoopIdle();
// Requested shape (first frame only), viewport, automatic clear, screen set-up, draw(),
// presentation and the frame counter.
void mainLoopDisplay();
// Unbinds the application and returns the whole per-run kit state to how it starts:
// frame 0, estimate 60, no key held, pointer at (0, 0), no requested shape, drawing to
// the window, the starting style and background (resetGraphicsState).
void mainLoopDetach();

// Endings. Escape, a signal or the window system ask for the end with the process's
// exit status; from then on the loop's steps and input entry points do nothing, and the
// backend's loop returns at its next turn. The runner then ends the application (its
// exit() and destruction, with the kit's state and the GL context still there) and ends
// the process with that status. The first request wins.
void mainLoopRequestEnd(int exitStatus);
// The window system is gone: the application's exit() runs, so that it can keep what it
// holds, but it is not destroyed, as releasing its GL objects would need the window
// system. The caller ends the process right after.
void endAppWithoutWindowSystem();
bool mainLoopEndRequested();
// Attached and not asked to end: once an ending is asked for, the application sees no
// more frames or events before its exit().
bool mainLoopRunning();
std::optional<int> mainLoopEndStatus();

// Remembered so that the first displayed frame has this size even when the window
// system was still busy with an earlier size.
void mainLoopRequestShape(int width, int height);

// The loop's part of the kit state.
struct LoopState {
    ofBaseApp* app = nullptr;
    ofAppBaseWindow* window = nullptr;
    bool frameDisplayed = false;
    // Asked for by the idle step and not yet displayed. A window system may run its idle
    // function many times before it shows the window; waiting for the frame keeps each
    // update paired with its draw.
    bool frameRequested = false;
    bool backgroundAuto = true;
    int requestedWidth = 0, requestedHeight = 0;
    // The exit status an ending asked for (mainLoopRequestEnd).
    std::optional<int> endStatus;
};

}  // namespace kitDetail
