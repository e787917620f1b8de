#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// Xlib stays out of this header: its macros (None, Status, ...) break other headers.
struct _XDisplay;
using XWindowId = unsigned long;

// An X server of the test's own (Xvfb on a free display number), so window tests that
// run side by side never see each other's windows or keys.
class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool ready() const { return connection != nullptr; }
    // ":N", for DISPLAY.
    const std::string& name() const { return displayName; }

    // The first top-level window, mapped or not, whose title matches; 0 if none shows up
    // within the time.
    XWindowId waitForWindow(const std::string& titlePattern, double seconds) const;
    std::string title(XWindowId window) const;
    // Width and height as the server has them.
    std::pair<int, int> size(XWindowId window) const;
    // Polls until the window has this size; false if it never does within the time.
    bool waitForSize(XWindowId window, int width, int height, double seconds) const;
    // What the window shows, 8-bit RGB, top row first.
    std::vector<unsigned char> screenshot(XWindowId window) const;
    // What a window manager sends when the user clicks the close button.
    void requestClose(XWindowId window) const;
    // Runs xdotool on this display; true when it succeeded.
    bool xdotool(const std::string& arguments) const;

private:
    pid_t serverPid = -1;
    std::string displayName;
    _XDisplay* connection = nullptr;
};

// A program run as a child process, its standard error kept for the test. Killed, if
// it still runs, when the object goes.
class ChildProgram {
public:
    ChildProgram(const std::string& path, const std::vector<std::string>& environment);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t pid() const { return childPid; }
    bool running();
    // Waits for the end up to `seconds`; true when it ended.
    bool waitForEnd(double seconds);
    // The raw wait status, once ended.
    int waitStatus() const { return status; }
    std::string standardError() const;

private:
    pid_t childPid = -1;
    bool ended = false;
    int status = 0;
    std::string errorFile;
};

// Sleeps for the given seconds.
void pause(double seconds);
