#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "InputList.h"
#include "KelvraMidiInput.h"
#include "KelvraOscQuery.h"
#include "KelvraOscReceiver.h"
#include "KelvraProgramReader.h"
#include "KelvraStageControls.h"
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

int listMidiPorts() {
    std::string reason;
    const std::vector<std::string> ports = KelvraMidiInput::listPorts(reason);
    if (!reason.empty()) {
        std::fprintf(stderr, "effectPlayer: --midi list: %s\n", reason.c_str());
        return 1;
    }
    if (ports.empty()) std::puts("no MIDI input ports");
    for (const std::string& port : ports) std::puts(port.c_str());
    return 0;
}

// A wrong file or port is one line and status 2, before any window opens.
std::unique_ptr<KelvraStageControls> stageFor(const PlayerOptions& options) {
    auto stage = std::make_unique<KelvraStageControls>("effectPlayer");
    std::string reason;
    if (!options.mapFile.empty() && !stage->readMap(options.mapFile, reason)) {
        std::fprintf(stderr, "effectPlayer: --map: %s\n", reason.c_str());
        return nullptr;
    }
    if (!options.presetsFile.empty() && !stage->readPresets(options.presetsFile, reason)) {
        std::fprintf(stderr, "effectPlayer: --presets: %s\n", reason.c_str());
        return nullptr;
    }
    if (options.midi && !stage->openMidi(options.midiPort, reason)) {
        std::fprintf(stderr, "effectPlayer: --midi: %s\n", reason.c_str());
        return nullptr;
    }
    if (stage->hasMidi())
        std::printf("effectPlayer: MIDI from %s\n", stage->midiPortName().c_str());
    return stage;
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
    if (options.listMidi) return listMidiPorts();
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
    std::unique_ptr<KelvraStageControls> stage;
    if (options.usesStage()) {
        stage = stageFor(options);
        if (!stage) return 2;
    }
    auto query = std::make_unique<KelvraOscQuery>();
    if (options.oscQueryPort >= 0 && !query->open(options.oscHost, options.oscQueryPort,
                                                  osc->getPort(), "effectPlayer", reason)) {
        std::fprintf(stderr, "effectPlayer: --osc-query %d: %s\n", options.oscQueryPort,
                     reason.c_str());
        return 2;
    }
    if (query->isOpen()) {
        std::printf("effectPlayer: OSCQuery lists the addresses at http://%s:%d/\n",
                    options.oscHost.c_str(), query->getPort());
    }
    std::fflush(stdout);
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, options.width, options.height, 0);
    auto* app = new PlayerApp(options, text, PlayerApp::Mode::Live);
    if (osc->isOpen()) app->listenForOsc(std::move(osc));
    if (stage) app->useStage(std::move(stage));
    if (query->isOpen()) app->publishOscQuery(std::move(query));
    // The kit owns the application from here on; Escape or closing the window ends it.
    ofRunApp(app);
    return 0;
}
