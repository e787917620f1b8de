#pragma once

#include <string>

class ofBaseApp;

// The seam between the kit and a window system. A backend creates the GL context and
// its window, delivers input to the kit's loop and presents frames; the loop itself and
// all rendering are the kit's and never know which backend runs.
class ofAppBaseWindow {
public:
    // A window that goes stops being the kit's window.
    virtual ~ofAppBaseWindow();

    // Creates the window and makes its GL context current. Mode 0 is an ordinary
    // window, 1 full screen, 2 game mode.
    virtual void setupOpenGL(int width, int height, int screenMode) = 0;
    // Connects the window system's events to the kit's input entry points; called by
    // ofRunApp before the application's setup().
    virtual void installCallbacks() {}
    // Drives the kit's loop (ofMainLoop.h) with the started application until an ending
    // is asked for (or, for a window that runs a set number of frames, they are done).
    virtual void runAppViaInfiniteLoop(ofBaseApp* app) = 0;
    // Deletes the kit's GL objects in the window's context, making it current; the runner
    // calls it when the program ends from the loop, after the application is destroyed.
    virtual void releaseContextResources() {}
    // The idle step asks for the next display step.
    virtual void requestRedisplay() {}
    // Shows the frame that draw() has just made (a buffer swap).
    virtual void presentFrame() {}

    // Whether each swap waits for the display's vertical refresh, where the window system
    // lets the program choose; elsewhere nothing changes.
    virtual void setVerticalSync(bool /*sync*/) {}

    virtual void setWindowShape(int width, int height) = 0;
    virtual void setWindowTitle(const std::string& title) = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
};
