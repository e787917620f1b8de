// The demo in a browser page. The page hands over the decoded picture and passes the
// demo's own options as arguments (--picture, --size, --fit); a repeatable run also takes
// waterRender's --frames, --pointer and --key, and then runs that many updates on a fixed
// 1/60 s clock with the scripted pointer and key, exactly as waterRender feeds them.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DemoCommandLine.h"
#include "KeyScript.h"
#include "PointerScript.h"
#include "WebRun.h"
#include "app/ofAppCanvasWindow.h"
#include "graphics/ofPagePictures.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

// Lives as long as the page's module: the browser's loop outlives main().
ofAppCanvasWindow window;
testApp* app = nullptr;
WebRunReadBack readBack;

void notifyPage(const char* event) {
    EM_ASM(
        {
            if (Module.onKelvraEvent) Module.onKelvraEvent(UTF8ToString($0));
        },
        event);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void kelvraPutPicture(const char* name, int width, int height,
                                           const unsigned char* rgba) {
    ofPutPagePicture(name, std::vector<unsigned char>(rgba, rgba + size_t(width) * height * 4),
                     width, height);
}

EMSCRIPTEN_KEEPALIVE void kelvraResize(int width, int height) {
    window.setWindowShape(width, height);
}

EMSCRIPTEN_KEEPALIVE void kelvraStop() {
    window.stop();
}

EMSCRIPTEN_KEEPALIVE const float* kelvraBounceMap() {
    return readBack.bounceMap.data();
}
EMSCRIPTEN_KEEPALIVE int kelvraBounceWidth() {
    return readBack.bounceWidth;
}
EMSCRIPTEN_KEEPALIVE int kelvraBounceHeight() {
    return readBack.bounceHeight;
}

}  // extern "C"

int main(int argc, char** argv) {
    WebRunOptions run;
    std::vector<std::string> demoArguments;
    std::string error =
        parseWebRunOptions(std::vector<std::string>(argv + 1, argv + argc), run, demoArguments);
    const DemoCommandLine commandLine = parseDemoCommandLine(demoArguments);
    if (error.empty()) error = commandLine.error;
    if (!error.empty()) {
        std::fprintf(stderr, "waterDemo: %s\n", error.c_str());
        notifyPage("failed");
        return 2;
    }
    if (run.frames > 0)
        attachWebRun(window, run, [](int frame) {
            if (frame == readBack.lastFrame) readBack.read(app->water);
        });
    readBack.lastFrame = run.frames - 1;
    window.setOnStop([] { notifyPage("stopped"); });
    ofSetupOpenGL(&window, 1024, 768, 0);
    app = new testApp(commandLine.settings);
    notifyPage("started");
    ofRunApp(app);
    return 0;
}
