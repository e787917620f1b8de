#pragma once

#include <string>

class ofAppGlutWindow;
struct _XDisplay;

namespace kitDetail {

// The GLUT window's own look at its X server, on a connection of its own so that nothing
// freeglut reads can take the events it waits for. It notices the window being destroyed
// by another program (freeglut ignores that and would keep drawing into nothing), turns
// X errors into one log line instead of Xlib's report and exit, and ends the program with
// one line and status 1 when the connection to the server is lost.
class XWindowWatch {
public:
    XWindowWatch() = default;
    ~XWindowWatch();
    XWindowWatch(const XWindowWatch&) = delete;
    XWindowWatch& operator=(const XWindowWatch&) = delete;

    // Connects to the display that DISPLAY names; on failure gives the reason (a start-up
    // failure line), on success an empty string.
    std::string connect();
    // From now on the window's destruction is noticed, and X errors naming it (requests
    // that met it gone) are not reported.
    void watch(unsigned long window);
    // Whether the watched window has been destroyed.
    bool windowGone();

private:
    _XDisplay* connection_ = nullptr;
};

// The GLUT window's backend state, for GLUT's callbacks and the X error handlers, which
// carry no user pointer: the window while it exists, and what the X errors reported.
struct WindowSystemState {
    ofAppGlutWindow* window = nullptr;
    unsigned long watchedWindow = 0;
    bool watchedWindowGone = false;
    // Only the first X error is logged.
    bool errorReported = false;
    // The connection was found lost: the ending is under way.
    bool connectionLost = false;
};

}  // namespace kitDetail
