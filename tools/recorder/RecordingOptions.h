#pragma once

#include <string>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "KeyScript.h"
#include "PointerScript.h"

// What every recording tool takes on its command line: how long the headless run is, the
// scripted input, and which pictures and animations it writes.
struct RecordingOptions {
    int frames = 120;
    PointerScript pointer;
    KeyScript keys;
    std::string out;
    int every = 0;
    std::string framesDir;
    std::string gif;
    int gifScale = 1;
    int gifEvery = 1;
    std::string video;
    // The encoder's constant rate factor; -1 keeps its default.
    int crf = -1;
    int videoScale = 1;
};

// Where the recording tools' help texts start the descriptions of their options.
constexpr size_t kRecordingHelpColumn = 24;

// Adds --frames, --pointer, --key, --out, --every, --frames-dir, --gif, --gif-scale,
// --gif-every, --video, --crf and --video-scale, storing into `options`, which must
// outlive the command line's parse.
void addRecordingOptions(CommandLine& commandLine, RecordingOptions& options);

// The help lines of those options, for a tool's usage text; a tool's own lines may go
// after --frames and after --every (where waterRender's --data and --bounce stand).
std::string recordingOptionsUsage(const std::string& afterFrames = "",
                                  const std::string& afterEvery = "");

// What the options cannot do together, checked once all are parsed: "" when nothing.
// `otherOutputs` are the tool's own files, each with the option that names it, so that
// no two outputs write to the same file; `inputs` are the files the run reads, each with
// what it is ("the program file"), which no output may name.
std::string checkRecordingOptions(
    const RecordingOptions& options,
    const std::vector<std::pair<std::string, std::string>>& otherOutputs = {},
    const std::vector<std::pair<std::string, std::string>>& inputs = {});
