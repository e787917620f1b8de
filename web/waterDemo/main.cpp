// The demo in a browser page. The page hands over the decoded picture and passes the
// demo's own options as arguments (PICTURE, --size, --fit), or --page-picture ADDRESS for
// a picture of another origin, named by its address as it is; a repeatable run also takes
// waterRender's --frames, --pointer and --key, and then runs that many updates on a fixed
// 1/60 s clock with the scripted pointer and key, exactly as waterRender feeds them.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoCommandLine.h"
#include "WebPage.h"
#include "WebRun.h"
#include "ofAppCanvasWindow.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

testApp* app = nullptr;
ofAppCanvasWindow* window = nullptr;
WebRunReadBack readBack;

// Takes --page-picture ADDRESS out of the arguments: "" when there is none.
std::string takePagePicture(std::vector<std::string>& arguments) {
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "--page-picture") continue;
        std::string address = arguments[i + 1];
        arguments.erase(arguments.begin() + static_cast<long>(i),
                        arguments.begin() + static_cast<long>(i) + 2);
        return address;
    }
    return "";
}

}  // namespace

extern "C" {

// A bounce map of a repeatable run's last frames (0: the last), four floats per texel,
// row 0 first.
EMSCRIPTEN_KEEPALIVE const float* kelvraBounceMap(int fromTheEnd) {
    return readBack.bounceMaps[fromTheEnd].data();
}
EMSCRIPTEN_KEEPALIVE int kelvraBounceWidth() {
    return readBack.bounceWidth;
}
EMSCRIPTEN_KEEPALIVE int kelvraBounceHeight() {
    return readBack.bounceHeight;
}

// The median milliseconds of this many frames run back to back, each finished.
EMSCRIPTEN_KEEPALIVE double kelvraTimeFrames(int frames) {
    std::vector<double> milliseconds;
    window->timeFramesNow(frames, milliseconds);
    if (milliseconds.empty()) return 0;
    std::sort(milliseconds.begin(), milliseconds.end());
    return milliseconds[milliseconds.size() / 2];
}

}  // extern "C"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    window = &webPageWindow(arguments);
    const std::string pagePicture = takePagePicture(arguments);
    WebRunOptions run;
    std::vector<std::string> demoArguments;
    std::string error = parseWebRunOptions(arguments, run, demoArguments);
    DemoCommandLine commandLine = parseDemoCommandLine(demoArguments);
    if (!pagePicture.empty()) commandLine.settings.picture = pagePicture;
    if (error.empty()) error = commandLine.error;
    if (!error.empty()) {
        std::fprintf(stderr, "waterDemo: %s\n", error.c_str());
        notifyPage("failed");
        return 2;
    }
    if (run.frames > 0) {
        readBack.frames = run.frames;
        attachWebRun(*window, run, [](int frame) { readBack.afterFrame(frame, app->water); });
    }
    ofSetupOpenGL(window, 1024, 768, 0);
    app = new testApp(commandLine.settings);
    notifyPage("started");
    ofRunApp(app);
    return 0;
}
