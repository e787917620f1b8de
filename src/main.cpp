#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DemoCommandLine.h"
#include "ofAppGlutWindow.h"
#include "ofMain.h"
#include "ofVideoInput.h"
#include "testApp.h"

int main(int argc, char** argv) {
    const DemoCommandLine commandLine =
        parseDemoCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!commandLine.error.empty()) {
        std::fprintf(stderr, "waterDemo: %s\n(waterDemo --help lists the options)\n",
                     commandLine.error.c_str());
        return 2;
    }
    if (commandLine.help) {
        std::fputs(demoUsage(), stdout);
        return 0;
    }
    const std::string& picture = commandLine.settings.picture;
    int videoWidth = 0, videoHeight = 0;
    std::string problem;
    if (ofIsVideoName(picture) && !ofProbeVideo(picture, videoWidth, videoHeight, problem)) {
        std::fprintf(stderr, "waterDemo: %s: %s\n", picture.c_str(), problem.c_str());
        return 2;
    }
    auto osc = std::make_unique<KelvraOscReceiver>();
    if (commandLine.oscPort >= 0 && !osc->open(commandLine.oscHost, commandLine.oscPort, problem)) {
        std::fprintf(stderr, "waterDemo: --osc %d: %s\n", commandLine.oscPort, problem.c_str());
        return 2;
    }
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, commandLine.settings.fullscreen ? 1 : 0);
    // The application compiles its programs while it is built, so it can only be made once
    // the window's GL context exists. The kit owns it from here on and never gives control
    // back; the process ends from inside the kit.
    auto* app = new testApp(commandLine.settings);
    std::string reason;
    if (!commandLine.sessionFile.empty() && !app->recordSession(commandLine.sessionFile, reason)) {
        std::fprintf(stderr, "waterDemo: --record-session: %s\n", reason.c_str());
        delete app;
        return 1;
    }
    if (osc->isOpen()) app->listenForOsc(std::move(osc));
    if (commandLine.panel && !app->showPanel()) {
        std::fprintf(stderr, "waterDemo: --panel: the panel's renderer does not start\n");
    }
    ofRunApp(app);
    return 0;
}
