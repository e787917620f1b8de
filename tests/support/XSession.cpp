/*
 * Starts an Xvfb process for a test, connects to it through Xlib and lets the test find, watch and
 * operate the windows another program opens there. The constructor forks the server, waits for its
 * display number on a pipe and only then connects; if a step fails, connection_ stays null, so
 * ready() has to be checked before the window methods are used. Looking at windows goes through
 * that connection, while pointer input goes through xdotool in a shell. The waiting methods poll
 * until a deadline, since the watched program runs in its own time.
 */
#include "XSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>

#include "ChildProgram.h"

// After every other header: see XSession.h.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Long enough for an event to reach a program drawing a frame or more.
constexpr double kEventArrival = 0.15;

using Clock = std::chrono::steady_clock;

// Xvfb writes the display number it found free to the descriptor, once it listens.
std::string readDisplayNumber(int descriptor, double seconds) {
    std::string number;
    const auto deadline = deadlineIn(seconds);
    pollfd waiting{descriptor, POLLIN, 0};
    // Waits in slices of 100 ms so that the deadline is looked at again even when the server stays
    // silent.
    while (Clock::now() < deadline && poll(&waiting, 1, 100) >= 0) {
        if (!(waiting.revents & (POLLIN | POLLHUP))) continue;
        char c = 0;
        // A read of 0 bytes means the writing end is closed, as when Xvfb could not be started;
        // the number is then empty.
        if (read(descriptor, &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    return number;
}

bool endChild(pid_t pid, int signal, double seconds) {
    kill(pid, signal);
    const auto deadline = deadlineIn(seconds);
    int status = 0;
    while (Clock::now() < deadline) {
        // This also reaps the child, so after true the pid must not be signalled again.
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        pause(0.02);
    }
    return false;
}

}  // namespace

bool xvfbInstalled() {
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

PrivateXServer::PrivateXServer() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    serverPid_ = fork();
    if (serverPid_ == 0) {
        close(pipeEnds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        // The writing end stays open across exec, so Xvfb can be told its number.
        const std::string descriptor = std::to_string(pipeEnds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only if exec failed. _exit leaves out the exit handlers and buffered output
        // copied from the test process.
        _exit(127);
    }
    // While the parent held this end open, the read would never see the end of the pipe if Xvfb
    // died.
    close(pipeEnds[1]);
    const std::string number = serverPid_ > 0 ? readDisplayNumber(pipeEnds[0], 20) : "";
    close(pipeEnds[0]);
    if (number.empty()) return;
    displayName_ = ":" + number;
    connection_ = XOpenDisplay(displayName_.c_str());
    // A window the program closed is an error reply; Xlib's own handler would end the test
    // there, before it can say what the program wrote. Its title, size and pixels are then
    // empty instead, and the test's checks say the rest.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

PrivateXServer::~PrivateXServer() {
    // The connection goes first: Xlib ends the whole process when it finds its server gone.
    // SIGKILL follows only if SIGTERM has not worked within 5 seconds.
    if (connection_) XCloseDisplay(connection_);
    if (serverPid_ > 0 && !endChild(serverPid_, SIGTERM, 5)) endChild(serverPid_, SIGKILL, 5);
}

std::string PrivateXServer::title(XWindowId window) const {
    char* name = nullptr;
    if (!XFetchName(connection_, window, &name) || !name) return "";
    std::string text(name);
    XFree(name);
    return text;
}

XWindowId PrivateXServer::waitForWindow(const std::string& titlePattern, double seconds) const {
    const std::regex pattern(titlePattern);
    const auto deadline = deadlineIn(seconds);
    while (Clock::now() < deadline) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        // Lists only the root's direct children, which is where top-level windows are as long as
        // no window manager reparents them.
        XQueryTree(connection_, DefaultRootWindow(connection_), &root, &parent, &children, &count);
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            // The pattern has to match the whole title: "water" does not find "water demo". A
            // window without a title counts as "".
            if (std::regex_match(title(children[i]), pattern)) found = children[i];
        }
        if (children) XFree(children);
        if (found) return found;
        pause(0.05);
    }
    return 0;
}

std::pair<int, int> PrivateXServer::size(XWindowId window) const {
    // Zeroed, so a window that is gone gives 0 x 0.
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection_, window, &attributes);
    return {attributes.width, attributes.height};
}

bool PrivateXServer::waitForSize(XWindowId window, int width, int height, double seconds) const {
    const auto deadline = deadlineIn(seconds);
    while (Clock::now() < deadline) {
        if (size(window) == std::make_pair(width, height)) return true;
        pause(0.05);
    }
    return false;
}

Screenshot PrivateXServer::screenshot(XWindowId window) const {
    const auto [width, height] = size(window);
    // Fails, and leaves the shot empty, when the window is not viewable or reaches beyond the
    // screen.
    XImage* image = XGetImage(connection_, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    Screenshot shot;
    if (!image) return shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The shifts fit the usual masks of a 24-bit screen, ff0000, ff00 and ff: pixel 336699
            // (hex) gives 33, 66 and 99.
            shot.rgb.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> 16));
            shot.rgb.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> 8));
            shot.rgb.push_back(static_cast<unsigned char>(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return shot;
}

void PrivateXServer::requestClose(XWindowId window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(connection_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, which decides
    // itself whether to close.
    XSendEvent(connection_, window, False, NoEventMask, &event);
    // XSendEvent only queues the request; without the flush it could wait here until the next
    // call.
    XFlush(connection_);
}

bool PrivateXServer::xdotool(const std::string& arguments) const {
    // The shell splits the arguments, so one containing spaces needs its own quotes.
    const std::string command = "DISPLAY=" + displayName_ + " xdotool " + arguments;
    return std::system(command.c_str()) == 0;
}

bool PrivateXServer::movePointer(XWindowId window, int x, int y) const {
    const bool moved = xdotool("mousemove --window " + std::to_string(window) + " " +
                               std::to_string(x) + " " + std::to_string(y));
    pause(kEventArrival);
    return moved;
}

bool PrivateXServer::click(XWindowId window, int x, int y) const {
    bool clicked = movePointer(window, x, y) && xdotool("mousedown 1");
    pause(kEventArrival);
    // The release comes before && so that it is sent even after a failed press, and no button
    // stays down for later steps.
    clicked = xdotool("mouseup 1") && clicked;
    pause(kEventArrival);
    return clicked;
}

bool PrivateXServer::waitForScreenshot(XWindowId window,
                                       const std::function<bool(const Screenshot&)>& check,
                                       double seconds) const {
    const auto deadline = deadlineIn(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const Screenshot shot = screenshot(window);
        // The check is never given an empty shot, so it may read pixels through at().
        if (!shot.rgb.empty() && check(shot)) return true;
        pause(0.02);
    }
    return false;
}
