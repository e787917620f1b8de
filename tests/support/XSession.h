#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Xlib stays out of this header: its macros (None, Status, ...) break other headers.
struct _XDisplay;
using XWindowId = unsigned long;

// What a window shows, 8-bit RGB, top row first.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<size_t>(y) * width + x) * 3];
    }
};

// Whether window tests can start an X server of their own.
bool xvfbInstalled();

// An X server of the test's own (Xvfb on a display number it picks itself and reports
// through a pipe), so window tests that run side by side never race for a display
// number nor see each other's windows or keys.
class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool ready() const { return connection_ != nullptr; }
    // ":N", for DISPLAY.
    const std::string& name() const { return displayName_; }

    // The first top-level window, mapped or not, whose title matches; 0 if none shows up
    // within the time.
    XWindowId waitForWindow(const std::string& titlePattern, double seconds) const;
    std::string title(XWindowId window) const;
    // Width and height as the server has them.
    std::pair<int, int> size(XWindowId window) const;
    // Polls until the window has this size; false if it never does within the time.
    bool waitForSize(XWindowId window, int width, int height, double seconds) const;
    Screenshot screenshot(XWindowId window) const;
    // What a window manager sends when the user clicks the close button.
    void requestClose(XWindowId window) const;
    // Runs xdotool on this display; true when it succeeded.
    bool xdotool(const std::string& arguments) const;
    // The pointer to a place in the window, and a click there with the first button, as a
    // user would: each step is given time to reach the program.
    bool movePointer(XWindowId window, int x, int y) const;
    bool click(XWindowId window, int x, int y) const;
    // Polls the window until what it shows passes the check; false if it never does
    // within the time.
    bool waitForScreenshot(XWindowId window, const std::function<bool(const Screenshot&)>& check,
                           double seconds) const;

private:
    pid_t serverPid_ = -1;
    std::string displayName_;
    _XDisplay* connection_ = nullptr;
};
