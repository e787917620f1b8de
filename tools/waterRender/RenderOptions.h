#pragma once

#include <string>
#include <vector>

#include "CommandLine.h"
#include "RecordingOptions.h"

// What one recording does, as given on waterRender's command line: the options every
// recording tool shares, and the demo's own.
struct RenderOptions : RecordingOptions {
    std::string dataDir;
    std::string bouncePfm;
    // Records even when the picture or the water's framebuffers could not be set up.
    bool allowMissingPicture = false;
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
