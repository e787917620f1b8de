#include "BenchPaths.h"

#include <cmath>
#include <map>

#include "CpuPaths.h"
#include "KitPaths.h"
#include "RawGlPath.h"

PathMeasurement measurePath(const BenchPathInfo& path, const PathContext& context) {
    using Measure = PathMeasurement (*)(const PathContext&);
    static const std::map<std::string, Measure> measures = {
        {"kit-update", kitUpdate},        {"kit-frame", kitFrame},
        {"raw-gl-update", rawGlUpdate},   {"cpu-1", cpuOneThread},
        {"cpu-all", cpuAllThreads},       {"floor", bandwidthFloor},
        {"kit-passes", kitPasses},        {"kit-frame-cover", kitFrameCover},
        {"kit-frame-half", kitFrameHalf},
    };
    const auto measure = measures.find(path.name);
    if (measure == measures.end()) return {{}, "no way to measure " + path.name, -1};
    return measure->second(context);
}

void pointerOnCircle(int frame, const BenchSize& size, int& x, int& y) {
    const double angle = frame * 0.1;
    x = static_cast<int>(size.width * (0.5 + 0.3 * std::cos(angle)));
    y = static_cast<int>(size.height * (0.5 + 0.3 * std::sin(angle)));
}
