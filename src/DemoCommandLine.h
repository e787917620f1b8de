#pragma once

#include <string>
#include <vector>

#include "testApp.h"

// The demo's command line: waterDemo [PICTURE] [--size WxH] [--fullscreen]
// [--fit none|contain|cover] [--record-session FILE] [--resolution R] [--fps N] [--osc PORT]
// [--osc-host HOST] [--osc-query PORT] [--panel] [--clean] [--rain-seed N] [--midi [PORT]]
// [--map FILE] [--presets FILE] [--audio FILE|DEVICE]. Without arguments
// it is the demo as it has always run.
struct DemoCommandLine {
    DemoSettings settings;
    // Where the live session is written; empty for none.
    std::string sessionFile;
    // The UDP port OSC messages are read from (-1: none) and the address listened on.
    int oscPort = -1;
    // Whether the parameter panel shows over the water.
    bool panel = false;
    std::string oscHost = "127.0.0.1";
    // The TCP port the OSCQuery namespace is served on (-1: none).
    int oscQueryPort = -1;
    // MIDI input: whether it is asked for, and from which port ("" for the first; "list"
    // lists them instead of running).
    bool midi = false;
    std::string midiPort;
    bool listMidi = false;
    // The control map and the preset bank; empty for none.
    std::string mapFile;
    std::string presetsFile;
    // Whether the performer's controls are asked for at all.
    bool usesStage() const { return midi || !mapFile.empty() || !presetsFile.empty(); }
    // The sound that moves the water, as typed (see DemoSoundControl::nameFromCommandLine);
    // empty for none.
    std::string audio;
    bool help = false;
    // Empty when the command line was understood; otherwise one line saying what is wrong.
    std::string error;
};

// A picture named on the command line is taken relative to the working folder, as a
// person typing it expects, not to the data folder.
DemoCommandLine parseDemoCommandLine(const std::vector<std::string>& arguments);
const char* demoUsage();

// The value parsers the demo's options and the tools that record the demo share: "" when
// the text was taken, otherwise why not, naming the option.
std::string parseWindowSize(const std::string& option, const std::string& text, int& width,
                            int& height);
std::string parseFit(const std::string& option, const std::string& text, ofFitMode& fit);
std::string parseResolution(const std::string& option, const std::string& text,
                            ofxWaterResolution& resolution);
// A seed for the water's rain: a whole number from 0 to 4294967295.
std::string parseRainSeed(const std::string& option, const std::string& text, uint32_t& seed);
// A picture path as typed: relative to the working folder.
std::string pictureFromCommandLine(const std::string& path);
