#include "WebPage.h"

#include <emscripten.h>

#include <memory>

#include "ofAppCanvasWindow.h"
#include "ofPagePictures.h"

namespace {

// Lives as long as the page's module: the browser's loop outlives main().
std::unique_ptr<ofAppCanvasWindow> window;

}  // namespace

ofAppCanvasWindow& webPageWindow(std::vector<std::string>& arguments) {
    std::string selector = "#canvas";
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "--canvas") continue;
        selector = arguments[i + 1];
        arguments.erase(arguments.begin() + static_cast<long>(i),
                        arguments.begin() + static_cast<long>(i) + 2);
        break;
    }
    window = std::make_unique<ofAppCanvasWindow>(selector);
    window->setOnStop([] { notifyPage("stopped"); });
    return *window;
}

void notifyPage(const char* event) {
    EM_ASM(
        {
            if (Module.onKelvraEvent) Module.onKelvraEvent(UTF8ToString($0));
        },
        event);
}

extern "C" {

// The page's decoded picture, 8-bit RGBA top row first, under the name it is loaded by.
EMSCRIPTEN_KEEPALIVE void kelvraPutPicture(const char* name, int width, int height,
                                           const unsigned char* rgba) {
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    ofPutPagePicture(name, std::vector<unsigned char>(rgba, rgba + bytes), width, height);
}

// The canvas's element has a new size.
EMSCRIPTEN_KEEPALIVE void kelvraResize(int width, int height) {
    if (window) window->setWindowShape(width, height);
}

EMSCRIPTEN_KEEPALIVE void kelvraPause() {
    if (window) window->pause();
}

EMSCRIPTEN_KEEPALIVE void kelvraPlay() {
    if (window) window->play();
}

// Ends the application and frees its GL objects and the context.
EMSCRIPTEN_KEEPALIVE void kelvraStop() {
    if (window) window->stop();
}

}  // extern "C"
