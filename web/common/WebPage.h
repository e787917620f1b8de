#pragma once

#include <string>
#include <vector>

class ofAppCanvasWindow;

// What every page's module shares with its page: the canvas window, made once per module
// for the canvas the page names (--canvas SELECTOR, "#canvas" without it), the calls the
// page makes (the exported kelvra* functions: pictures, resizing, pausing, stopping) and
// the events it is told of (Module.onKelvraEvent: "started", "stopped", "failed").

// Takes --canvas out of the arguments and makes the window for it.
ofAppCanvasWindow& webPageWindow(std::vector<std::string>& arguments);
void notifyPage(const char* event);
