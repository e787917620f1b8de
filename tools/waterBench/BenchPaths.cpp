#include "BenchPaths.h"

#include <map>

#include "CpuPaths.h"
#include "KitPaths.h"
#include "RawGlPath.h"

PathMeasurement measurePath(const BenchPathInfo& path, const PathContext& context) {
    using Measure = PathMeasurement (*)(const PathContext&);
    static const std::map<std::string, Measure> measures = {
        {"kit-update", kitUpdate},      {"kit-frame", kitFrame},
        {"raw-gl-update", rawGlUpdate}, {"cpu-1", cpuOneThread},
        {"cpu-all", cpuAllThreads},     {"floor", bandwidthFloor},
        {"kit-passes", kitPasses},      {"kit-frame-cover", kitFrameCover},
    };
    const auto measure = measures.find(path.name);
    if (measure == measures.end()) return {{}, "no way to measure " + path.name, -1};
    return measure->second(context);
}
