#pragma once

#include <string>
#include <vector>

#include "CommandLine.h"
#include "RecordingOptions.h"
#include "testApp.h"

// What one recording does, as given on waterRender's command line: the options every
// recording tool shares, and the demo's own.
struct RenderOptions : RecordingOptions {
    std::string dataDir;
    // The picture, window size and fit, as the demo's command line takes them.
    DemoSettings demo;
    // A session recorded by waterDemo, played again instead of the scripted input.
    std::string replay;
    std::string bouncePfm;
    // Every K-th frame's bounce map as DIR/bounce-NNNNN.pfm.
    int bounceEvery = 0;
    std::string bounceDir;
    // Records even when the picture or the water's framebuffers could not be set up.
    bool allowMissingPicture = false;
    // Frames a second of the recording: the fixed clock's step and the video's and GIF's
    // rate; 0 for the usual 60.
    int framesPerSecond = 0;
    // With a replay and a video: the video's frames follow the live run's clock.
    bool livePace = false;
    bool help = false;
};

struct RenderOptionsResult {
    RenderOptions options;
    // Empty when the command line was understood; otherwise one line saying what is wrong.
    std::string error;
};

// waterRender's options, added to a command line that stores into `options`.
void addRenderOptions(CommandLine& commandLine, RenderOptions& options);

RenderOptionsResult parseRenderOptions(const std::vector<std::string>& arguments);
std::string renderUsage();
