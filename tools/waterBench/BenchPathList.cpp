#include "BenchPathList.h"

const std::vector<BenchPathInfo>& benchPaths() {
    static const std::vector<BenchPathInfo> paths = {
        {"kit-update", {"kit-update"}, true, false},
        {"kit-frame", {"kit-frame"}, true, false},
        {"raw-gl-update", {"raw-gl-update"}, true, false},
        {"cpu-1", {"cpu-1"}, false, false},
        {"cpu-all", {"cpu-all"}, false, false},
        {"floor", {"floor"}, false, false},
        // The demo's frame with the GL finished before and after each pass: each pass's own
        // time, at the price of the overlap llvmpipe would otherwise find between them.
        {"kit-passes",
         {"pass:simulation", "pass:copy", "pass:render", "pass:window-draw"},
         true,
         true},
        // The demo's frame with a 4000 x 3000 photo fitted to cover the window: its cost should
        // be the plain frame's, since the photo is scaled once at load and the water has the
        // window's size. Compare with kit-frame at the same size.
        {"kit-frame-cover", {"kit-frame-cover"}, true, false, true},
        // The demo's frame with the ripples' field at half the picture's size (or at
        // --resolution), stretched over it by the render: compare with kit-frame.
        {"kit-frame-half", {"kit-frame-half"}, true, false, true},
    };
    return paths;
}

const BenchPathInfo* findBenchPath(const std::string& name) {
    for (const BenchPathInfo& path : benchPaths()) {
        if (path.name == name) return &path;
    }
    return nullptr;
}
