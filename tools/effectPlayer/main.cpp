#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "InputList.h"
#include "KelvraOscReceiver.h"
#include "KelvraProgramReader.h"
#include "PlayerApp.h"
#include "PlayerOptions.h"
#include "PlayerRecording.h"
#include "PlayerStart.h"
#include "ProgramFile.h"
#include "ofAppGlutWindow.h"
#include "ofMain.h"

namespace {

int listInputs(const std::string& path, const std::vector<std::string>& includeFolders) {
    std::string text, reason;
    KelvraProgramSource source;
    if (!readProgramText(path, text, reason) ||
        !kelvraReadProgram(path, text, source, reason, includeFolders)) {
        std::fprintf(stderr, "effectPlayer: %s\n", reason.c_str());
        return 2;
    }
    std::fputs(describeInputs(source).c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    PlayerOptionsResult parsed =
        parsePlayerOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "effectPlayer: %s\n(effectPlayer --help lists the options)\n",
                     parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(playerUsage().c_str(), stdout);
        return 0;
    }
    PlayerOptions& options = parsed.options;
    std::string text, reason;
    if (options.listInputs) return listInputs(options.programPath, options.includeFolders);
    if (!preparePlayer(options, text, reason)) {
        std::fprintf(stderr, "effectPlayer: %s\n", reason.c_str());
        return 2;
    }
    if (options.recording) return recordPlayer(options, text);
    // A port in use is known before any window opens.
    auto osc = std::make_unique<KelvraOscReceiver>();
    if (options.oscPort >= 0 && !osc->open(options.oscHost, options.oscPort, reason)) {
        std::fprintf(stderr, "effectPlayer: --osc %d: %s\n", options.oscPort, reason.c_str());
        return 2;
    }
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, options.width, options.height, 0);
    auto* app = new PlayerApp(options, text, PlayerApp::Mode::Live);
    if (osc->isOpen()) app->listenForOsc(std::move(osc));
    // The kit owns the application from here on; Escape or closing the window ends it.
    ofRunApp(app);
    return 0;
}
