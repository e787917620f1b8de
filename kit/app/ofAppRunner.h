#pragma once

#include <memory>
#include <string>

#include "ofBaseApp.h"

class ofAppBaseWindow;

// Makes the window the kit's window and creates it with its GL context. Mode 0 is an
// ordinary window, 1 full screen, 2 game mode.
void ofSetupOpenGL(ofAppBaseWindow* window, int width, int height, int screenMode);

// Takes ownership of the application, starts it (setup() and one update()) and runs the
// window's loop. When the loop ends, the application's exit() is called and the
// application destroyed, while the kit's state and the GL context still exist. An ending
// asked for in the loop (Escape: status 0, closing the window: 0, SIGINT and SIGTERM:
// 128 + the signal) then ends the process with its status; a window loop that simply
// returns (the headless window after its frames) leaves the kit ready for another run.
// Should the process end some other way (exit() called by the application), the same
// exit() and destruction run from an exit callback.
void ofRunApp(ofBaseApp* app);
void ofRunApp(std::shared_ptr<ofBaseApp> app);

// exit() and destruction of the running application, once; nothing if none runs.
void ofEndApp();

// Asks the running loop to end with this exit status, as Escape asks with 0: the
// application sees no further frame, then its exit() runs and the process ends.
void ofExit(int status);

ofAppBaseWindow* ofGetWindowPtr();
int ofGetWidth();
int ofGetHeight();
// Reshapes the window now and again before the first frame is displayed.
void ofSetWindowShape(int width, int height);
void ofSetWindowTitle(const std::string& title);
// Swaps wait for the display's vertical refresh (true) or not, where the window system
// offers the choice (a GLX window with a swap-control extension; the headless window has
// no display to wait for). Unless asked, the kit leaves the window system's setting.
void ofSetVerticalSync(bool sync);
