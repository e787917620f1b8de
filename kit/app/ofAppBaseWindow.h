#pragma once

#include <string>

class ofBaseApp;

// The seam between the kit and a window system. A backend creates the GL context and
// its window, delivers input to the kit's loop and presents frames; the loop itself and
// all rendering are the kit's and never know which backend runs.
class ofAppBaseWindow {
public:
    virtual ~ofAppBaseWindow() = default;

    // Creates the window and makes its GL context current. Mode 0 is an ordinary
    // window, 1 full screen, 2 game mode.
    virtual void setupOpenGL(int width, int height, int screenMode) = 0;
    // Runs the kit's loop with the application until the program ends.
    virtual void runAppViaInfiniteLoop(ofBaseApp* app) = 0;

    virtual void setWindowShape(int width, int height) = 0;
    virtual void setWindowTitle(const std::string& title) = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
};
