#include "BenchPathList.h"

#include <algorithm>

namespace {

// The chart's colours: the kit's paths, the raw GL's, the CPU's, the floor, the passes.
constexpr const char* kKitColour = "#3b6fb6";
constexpr const char* kRawGlColour = "#e08a2c";
constexpr const char* kCpuColour = "#4a9a4a";
constexpr const char* kFloorColour = "#8c8c8c";
constexpr const char* kPassesColour = "#8a5cb8";

}  // namespace

const std::vector<BenchPathInfo>& benchPaths() {
    static const std::vector<BenchPathInfo> paths = {
        {BenchPathId::kitUpdate, "kit-update", {"kit-update"}, kKitColour, true, false},
        {BenchPathId::kitFrame, "kit-frame", {"kit-frame"}, kKitColour, true, false},
        {BenchPathId::rawGlUpdate, "raw-gl-update", {"raw-gl-update"}, kRawGlColour, true, false},
        {BenchPathId::cpuOne, "cpu-1", {"cpu-1"}, kCpuColour, false, false},
        {BenchPathId::cpuAll, "cpu-all", {"cpu-all"}, kCpuColour, false, false},
        {BenchPathId::floor, "floor", {"floor"}, kFloorColour, false, false},
        // The demo's frame with the GL finished before and after each pass: each pass's own
        // time, at the price of the overlap llvmpipe would otherwise find between them.
        {BenchPathId::kitPasses,
         "kit-passes",
         {"pass:simulation", "pass:render", "pass:window-draw"},
         kPassesColour,
         true,
         true},
        // The demo's frame with a 4000 x 3000 photo fitted to cover the window: its cost should
        // be the plain frame's, since the photo is scaled once at load and the water has the
        // window's size. Compare with kit-frame at the same size.
        {BenchPathId::kitFrameCover,
         "kit-frame-cover",
         {"kit-frame-cover"},
         kKitColour,
         true,
         false,
         true},
        // The demo's frame with the ripples' field at half the picture's size (or at
        // --resolution), stretched over it by the render: compare with kit-frame.
        {BenchPathId::kitFrameHalf,
         "kit-frame-half",
         {"kit-frame-half"},
         kKitColour,
         true,
         false,
         true},
    };
    return paths;
}

const BenchPathInfo* findBenchPath(const std::string& name) {
    for (const BenchPathInfo& path : benchPaths()) {
        if (path.name == name) return &path;
    }
    return nullptr;
}

const BenchPathInfo& benchPath(BenchPathId id) {
    const std::vector<BenchPathInfo>& paths = benchPaths();
    return *std::find_if(paths.begin(), paths.end(),
                         [id](const BenchPathInfo& path) { return path.id == id; });
}

const BenchPathInfo* findPathOfRow(const std::string& row) {
    for (const BenchPathInfo& path : benchPaths()) {
        if (std::find(path.rows.begin(), path.rows.end(), row) != path.rows.end()) return &path;
    }
    return nullptr;
}
