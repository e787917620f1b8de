#pragma once

#include <string>

// Asks an X window to close the way a window manager does when its close button is
// clicked: the WM_DELETE_WINDOW message of the WM_PROTOCOLS the client registered. Kept
// apart from the tests because Xlib's macros clash with ordinary C++ names.
bool sendWindowCloseRequest(const std::string& display, unsigned long window);
