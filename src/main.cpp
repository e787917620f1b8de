#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DemoCommandLine.h"
#include "DemoSoundControl.h"
#include "KelvraMidiInput.h"
#include "KelvraOscQuery.h"
#include "KelvraStageControls.h"
#include "ofAppGlutWindow.h"
#include "ofMain.h"
#include "ofVideoInput.h"
#include "testApp.h"

namespace {

int listMidiPorts() {
    std::string reason;
    const std::vector<std::string> ports = KelvraMidiInput::listPorts(reason);
    if (!reason.empty()) {
        std::fprintf(stderr, "waterDemo: --midi list: %s\n", reason.c_str());
        return 1;
    }
    if (ports.empty()) std::puts("no MIDI input ports");
    for (const std::string& port : ports) std::puts(port.c_str());
    return 0;
}

// The performer's controls, read before any window opens so that a wrong file or port is
// one line and status 2.
std::unique_ptr<KelvraStageControls> stageFor(const DemoCommandLine& commandLine) {
    auto stage = std::make_unique<KelvraStageControls>("waterDemo");
    std::string reason;
    if (!commandLine.mapFile.empty() && !stage->readMap(commandLine.mapFile, reason)) {
        std::fprintf(stderr, "waterDemo: --map: %s\n", reason.c_str());
        return nullptr;
    }
    if (!commandLine.presetsFile.empty() && !stage->readPresets(commandLine.presetsFile, reason)) {
        std::fprintf(stderr, "waterDemo: --presets: %s\n", reason.c_str());
        return nullptr;
    }
    if (commandLine.midi && !stage->openMidi(commandLine.midiPort, reason)) {
        std::fprintf(stderr, "waterDemo: --midi: %s\n", reason.c_str());
        return nullptr;
    }
    if (stage->hasMidi()) std::printf("waterDemo: MIDI from %s\n", stage->midiPortName().c_str());
    return stage;
}

std::unique_ptr<KelvraOscQuery> oscQueryFor(const DemoCommandLine& commandLine, int oscPort) {
    auto query = std::make_unique<KelvraOscQuery>();
    std::string reason;
    if (!query->open(commandLine.oscHost, commandLine.oscQueryPort, oscPort, "waterDemo", reason)) {
        std::fprintf(stderr, "waterDemo: --osc-query %d: %s\n", commandLine.oscQueryPort,
                     reason.c_str());
        return nullptr;
    }
    return query;
}

// The sound and the map it moves the water by, opened before any window so that a sound
// that cannot be read or a wrong map is one line and status 2.
std::unique_ptr<DemoSoundControl> soundFor(const DemoCommandLine& commandLine) {
    auto sound = std::make_unique<DemoSoundControl>();
    std::string reason;
    if (!commandLine.mapFile.empty()) {
        KelvraControlMap map;
        if (!map.read(commandLine.mapFile, reason)) {
            std::fprintf(stderr, "waterDemo: --map: %s\n", reason.c_str());
            return nullptr;
        }
        if (map.soundBandCount() > KelvraSoundAnalysis::kBandCount) {
            std::fprintf(stderr,
                         "waterDemo: --map: %s: band %d is not a band of the sound (0 to %d)\n",
                         commandLine.mapFile.c_str(), map.soundBandCount() - 1,
                         KelvraSoundAnalysis::kBandCount - 1);
            return nullptr;
        }
        if (!map.readsSound()) {
            std::fprintf(stderr,
                         "waterDemo: --map: %s maps no sound measure; the sound moves nothing\n",
                         commandLine.mapFile.c_str());
        }
        sound->setMap(std::move(map));
    }
    const std::string name = DemoSoundControl::nameFromCommandLine(commandLine.audio);
    if (!ofSoundInput::probe(name, reason) || !sound->open(name, reason)) {
        std::fprintf(stderr, "waterDemo: --audio %s: %s\n", name.c_str(), reason.c_str());
        return nullptr;
    }
    return sound;
}

}  // namespace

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
    if (commandLine.listMidi) return listMidiPorts();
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
    std::unique_ptr<KelvraStageControls> stage;
    if (commandLine.usesStage() || commandLine.settings.claimsKeys()) {
        stage = stageFor(commandLine);
        if (!stage) return 2;
    }
    std::unique_ptr<KelvraOscQuery> query;
    if (commandLine.oscQueryPort >= 0) {
        query = oscQueryFor(commandLine, osc->getPort());
        if (!query) return 2;
    }
    if (osc->isOpen()) {
        const std::string where = query ? "OSCQuery lists them at http://" + commandLine.oscHost +
                                              ":" + std::to_string(query->getPort()) + "/"
                                        : "waterDemo --help lists them";
        std::printf("waterDemo: listening for OSC on %s:%d (the addresses: %s)\n",
                    commandLine.oscHost.c_str(), osc->getPort(), where.c_str());
    }
    std::fflush(stdout);
    std::unique_ptr<DemoSoundControl> sound;
    if (!commandLine.audio.empty()) {
        sound = soundFor(commandLine);
        if (!sound) return 2;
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
    if (stage) app->useStage(std::move(stage));
    if (query) app->publishOscQuery(std::move(query));
    if (sound) {
        // The application keeps the sound for as long as it runs, which is to the end.
        std::shared_ptr<DemoSoundControl> kept = std::move(sound);
        app->listenToSound([kept](double seconds, const KelvraParameters& table,
                                  std::vector<KelvraControlChange>& changes) {
            kept->update(seconds, table, changes);
        });
    }
    ofRunApp(app);
    return 0;
}
