#include "ofXWindowWatch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../utils/ofLog.h"
#include "ofKitState.h"
#include "ofMainLoop.h"

// After the kit's headers: Xlib's macros (None, Status, ...) clash with other headers.
#include <X11/Xlib.h>

namespace {

kitDetail::WindowSystemState& state() {
    return *kitDetail::kit().windowSystem;
}

// Xlib calls these on whichever connection meets the error, freeglut's included.
int onXError(Display* display, XErrorEvent* error) {
    kitDetail::WindowSystemState& s = state();
    // The window is gone or going (DestroyNotify tells which); what was still asked of it
    // fails, and says nothing new.
    if (s.watchedWindow != 0 && error->resourceid == s.watchedWindow) return 0;
    if (s.errorReported) return 0;
    s.errorReported = true;
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof(text));
    char line[256];
    std::snprintf(line, sizeof(line), "X error: %s (request %d.%d, resource 0x%lx)", text,
                  error->request_code, error->minor_code, error->resourceid);
    ofLog(OF_LOG_ERROR, line);
    return 0;
}

// Nothing can be drawn, shown or cleaned up without the server, so the program ends here.
// The application's exit() still runs, so that it keeps what it holds (a recording); an
// X call in it that meets the lost connection again ends the process at once.
int onConnectionLost(Display* display) {
    kitDetail::WindowSystemState& s = state();
    if (!s.connectionLost) {
        s.connectionLost = true;
        ofLog(OF_LOG_FATAL_ERROR, "the connection to the X server " +
                                      std::string(DisplayString(display)) + " was lost");
        kitDetail::endAppWithoutWindowSystem();
    }
    std::_Exit(1);
}

}  // namespace

kitDetail::XWindowWatch::~XWindowWatch() {
    if (connection_) XCloseDisplay(connection_);
}

std::string kitDetail::XWindowWatch::connect() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        return "no X display (DISPLAY is not set): a window needs one; without a display, "
               "use a headless window (as waterRender does)";
    }
    connection_ = XOpenDisplay(name);
    if (!connection_) return "the X display " + std::string(name) + " cannot be opened";
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onConnectionLost);
    return "";
}

void kitDetail::XWindowWatch::watch(unsigned long window) {
    // A new window: nothing of an earlier one's errors or end carries over.
    kitDetail::WindowSystemState& s = state();
    s.watchedWindow = window;
    s.watchedWindowGone = false;
    s.errorReported = false;
    XSelectInput(connection_, window, StructureNotifyMask);
    XFlush(connection_);
}

bool kitDetail::XWindowWatch::windowGone() {
    kitDetail::WindowSystemState& s = state();
    while (s.watchedWindow != 0 && XPending(connection_) > 0) {
        XEvent event;
        XNextEvent(connection_, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == s.watchedWindow) {
            s.watchedWindowGone = true;
        }
    }
    return s.watchedWindowGone;
}
