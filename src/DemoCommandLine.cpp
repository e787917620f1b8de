#include "DemoCommandLine.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "CommandLine.h"
#include "HelpText.h"
#include "SizeArgument.h"
#include "WholeNumber.h"
#include "ofDataPath.h"
#include "ofOutputFile.h"

std::string parseWindowSize(const std::string& option, const std::string& text, int& width,
                            int& height) {
    if (readSize(text, width, height)) return "";
    return option + ": \"" + text + "\" is not WxH with sides from 1 to " +
           std::to_string(kLargestWindowSide);
}

std::string parseFit(const std::string& option, const std::string& text, ofFitMode& fit) {
    if (ofParseFitMode(text, fit)) return "";
    return option + ": \"" + text + "\" is not none, contain or cover";
}

std::string parseResolution(const std::string& option, const std::string& text,
                            ofxWaterResolution& resolution) {
    const std::string reason = ofxWaterResolution::parse(text, resolution);
    return reason.empty() ? "" : option + ": " + reason;
}

std::string parseRainSeed(const std::string& option, const std::string& text, uint32_t& seed) {
    constexpr long long kLargestSeed = UINT32_MAX;
    long long value = 0;
    const WholeNumberReading reading = readWholeNumber(text, 0, kLargestSeed, value);
    if (reading != WholeNumberReading::whole) {
        return option + ": \"" + text + "\" " + wholeNumberReason(reading, 0, kLargestSeed);
    }
    seed = static_cast<uint32_t>(value);
    return "";
}

std::string pictureFromCommandLine(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

DemoCommandLine parseDemoCommandLine(const std::vector<std::string>& arguments) {
    DemoCommandLine result;
    DemoSettings& settings = result.settings;
    bool pictureGiven = false;
    CommandLine commandLine;
    commandLine.addFlag("--fullscreen", [&settings] { settings.fullscreen = true; });
    commandLine.addValue("--size", [&settings](const std::string& value) {
        return parseWindowSize("--size", value, settings.width, settings.height);
    });
    commandLine.addValue("--fit", [&settings](const std::string& value) {
        return parseFit("--fit", value, settings.fit);
    });
    commandLine.addValue("--resolution", [&settings](const std::string& value) {
        return parseResolution("--resolution", value, settings.resolution);
    });
    commandLine.addValue("--fps", storeWholeNumber("--fps", settings.framesPerSecond));
    commandLine.addValue("--record-session", storeText("--record-session", result.sessionFile));
    commandLine.addValue("--osc", [&result](const std::string& value) {
        const std::string reason = storeWholeNumber("--osc", result.oscPort)(value);
        if (!reason.empty() || result.oscPort <= 65535) return reason;
        return "--osc: \"" + value + "\" is not a port from 1 to 65535";
    });
    commandLine.addFlag("--panel", [&result] { result.panel = true; });
    commandLine.addFlag("--clean", [&settings] { settings.startsClean = true; });
    commandLine.addValue("--osc-query", [&result](const std::string& value) {
        const std::string reason = storeWholeNumber("--osc-query", result.oscQueryPort)(value);
        if (!reason.empty() || result.oscQueryPort <= 65535) return reason;
        return "--osc-query: \"" + value + "\" is not a port from 1 to 65535";
    });
    commandLine.addOptionalValue("--midi", [&result](const std::string& value) {
        result.midi = true;
        result.listMidi = value == "list";
        result.midiPort = result.listMidi ? "" : value;
        return std::string();
    });
    commandLine.addValue("--map", storeText("--map", result.mapFile));
    commandLine.addValue("--presets", storeText("--presets", result.presetsFile));
    commandLine.addValue("--rain-seed", [&settings](const std::string& value) {
        return parseRainSeed("--rain-seed", value, settings.rainSeed);
    });
    commandLine.addValue("--audio", storeText("--audio", result.audio));
    commandLine.addValue("--osc-host", [&result](const std::string& value) {
        result.oscHost = value;
        return std::string();
    });
    commandLine.setPositional(
        [&settings, &pictureGiven](const std::string& path) {
            if (pictureGiven) return "one picture only (\"" + path + "\" is a second one)";
            settings.picture = pictureFromCommandLine(path);
            pictureGiven = true;
            return std::string();
        },
        "-");
    result.error = commandLine.parse(arguments);
    result.help = commandLine.helpAsked();
    settings.viewKey = result.panel || settings.startsClean;
    settings.presetKeys = !result.presetsFile.empty();
    if (result.error.empty() && result.oscQueryPort >= 0 && result.oscPort < 0)
        result.error = "--osc-query tells where OSC messages go: it needs --osc";
    if (result.error.empty() && settings.fullscreen &&
        std::find(arguments.begin(), arguments.end(), "--size") != arguments.end()) {
        result.error = "--size and --fullscreen exclude each other";
    }
    if (result.error.empty() && !result.sessionFile.empty() &&
        ofIsSameFile(result.sessionFile, ofToDataPath(result.settings.picture))) {
        result.error = "--record-session " + result.sessionFile +
                       " is the picture; writing it would destroy it";
    }
    return result;
}

const char* demoUsage() {
    static const std::string usage =
        HelpText(26)
            .line("usage: waterDemo [PICTURE] [options]")
            .line("Shows the picture (default: fondo.jpg in the data folder) under water; ripples")
            .line("follow the pointer, a held key shows the bounce map, Escape quits.")
            .option("--size WxH", {"the window's size (default 640x480)"})
            .option("--fullscreen", {"the whole screen instead"})
            .option("--fit none|contain|cover",
                    {"none (default): the picture at its own size,",
                     "top-left; contain: scaled whole into the window;",
                     "cover: scaled to fill it. Fitted, the water has the",
                     "window's size and restarts flat when it is resized"})
            .option("--record-session FILE", {"write the session (each frame's pointer, keys and",
                                              "window size) for waterRender --replay"})
            .option("--resolution R", {"the ripples' field at a scale R in (0, 1] of the",
                                       "picture, or R pixels wide (default: the picture's size)"})
            .option("--fps N", {"at most N frames a second (default: as fast as it runs)"})
            .option("--osc PORT", {"take OSC messages on this UDP port: /param/NAME v...,",
                                   "/water/drop x y radius strength, /water/damping v,",
                                   "/water/rain rate, /pause, /restart"})
            .option("--osc-host HOST", {"the address --osc listens on (default 127.0.0.1)"})
            .option("--osc-query PORT", {"serve the parameters and addresses as OSCQuery",
                                         "(HTTP JSON) on this TCP port, on --osc-host;",
                                         "needs --osc"})
            .option("--panel", {"a panel over the water: brush radius and grey, damping,",
                                "rain (drops per update), pause, restart"})
            .option("--clean", {"start without the text (and panel). With --panel or",
                                "--clean, Tab hides and shows the panel and the text",
                                "over the picture"})
            .option("--midi [PORT]", {"take MIDI from the first input port, or the first",
                                      "whose name holds PORT (or its number): control",
                                      "changes move what --map says; a note nothing maps",
                                      "drops water at an x from its number, as strong as",
                                      "its velocity; a program change recalls a preset.",
                                      "--midi list lists the ports. With --panel each",
                                      "parameter has a learn button: press it, turn a knob"})
            .option("--map FILE", {"the control map (JSON): which control change, note or",
                                   "sound measure moves which parameter (docs/sessions.md)"})
            .option("--presets FILE", {"nine presets in this JSON file: keys 1 to 9 recall,",
                                       "Shift+1 to 9 save; also /preset N over OSC"})
            .option("--rain-seed N", {"where the rain's random places start (default 0);",
                                      "a recorded session keeps it for the replay"})
            .option("--audio FILE|DEVICE",
                    {"the sound moves the water: a sound file (or a video's",
                     "track), or alsa:DEVICE, pulse:DEVICE or jack:CLIENT.",
                     "Without --map its level rains (0 to 4 drops per update),",
                     "its bass widens the drops (radius 5 to 20) and its",
                     "treble makes them stronger (grey 125 to 255)"})
            .option("--help", {"this text"})
            .usage();
    return usage.c_str();
}
