#pragma once

#include <string>
#include <vector>

struct BenchSize {
    int width = 0, height = 0;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

struct BenchOptions {
    std::vector<BenchSize> sizes = {{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}};
    int frames = 30;
    std::string json;
    bool help = false;
    // Set only by the bench itself when it starts a copy of itself to measure one path at
    // one size in a fresh process, so that the peak memory is that path's alone.
    std::string childPath;
};

struct BenchOptionsResult {
    BenchOptions options;
    std::string error;  // empty when the command line was understood
};

// The paths measured, in the order they are reported.
const std::vector<std::string>& benchPaths();

BenchOptionsResult parseBenchOptions(const std::vector<std::string>& arguments);
const char* benchUsage();
