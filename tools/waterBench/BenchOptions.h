#pragma once

#include <string>
#include <vector>

#include "ofxWaterResolution.h"

struct BenchSize {
    int width = 0, height = 0;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// A thread count of 0 stands for every thread the process may run on.
constexpr unsigned kAllThreads = 0;

struct BenchOptions {
    std::vector<BenchSize> sizes = {{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}};
    int frames = 30;
    std::string json;
    // Empty: the GL and the CPU model use what the environment gives them, and the tables
    // have no thread column. Otherwise every path runs once per count, as a machine with
    // that many threads would run it.
    std::vector<unsigned> threads;
    std::vector<std::string> paths;  // the paths to measure; empty for all
    bool passes = false;             // also the fenced per-pass rows
    // The ripples' field of kit-frame-half; given, it also adds that path to the run.
    ofxWaterResolution resolution = ofxWaterResolution::scale(0.5f);
    bool resolutionGiven = false;
    std::string plot;       // an SVG chart of the table
    std::string markdown;   // the tables as a Markdown file
    std::string compareTo;  // an earlier run's JSON file to compare with
    bool help = false;
    // Set only by the bench itself when it starts a copy of itself to measure one path at
    // one size in a fresh process, so that the peak memory is that path's alone.
    std::string childPath;
    std::string scratch;  // with childPath: a folder the child may write into
};

struct BenchOptionsResult {
    BenchOptions options;
    std::string error;  // empty when the command line was understood
};

// The most timed frames a path runs: more would only make a run last for days.
constexpr int kMaxFrames = 100000;
// The most threads a run may ask for.
constexpr unsigned kMaxThreads = 1024;

BenchOptionsResult parseBenchOptions(const std::vector<std::string>& arguments);
const char* benchUsage();
