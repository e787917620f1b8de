#include "BenchPaths.h"

#include <cmath>

#include "CpuPaths.h"
#include "KitPaths.h"
#include "RawGlPath.h"

PathMeasurement measurePath(const BenchPathInfo& path, const PathContext& context) {
    switch (path.id) {
        case BenchPathId::kitUpdate:
            return kitUpdate(context);
        case BenchPathId::kitFrame:
            return kitFrame(context);
        case BenchPathId::rawGlUpdate:
            return rawGlUpdate(context);
        case BenchPathId::cpuOne:
            return cpuOneThread(context);
        case BenchPathId::cpuAll:
            return cpuAllThreads(context);
        case BenchPathId::floor:
            return bandwidthFloor(context);
        case BenchPathId::kitPasses:
            return kitPasses(context);
        case BenchPathId::kitFrameCover:
            return kitFrameCover(context);
        case BenchPathId::kitFrameHalf:
            return kitFrameHalf(context);
    }
    return failedPath("no way to measure " + path.name);
}

void pointerOnCircle(int frame, const BenchSize& size, int& x, int& y) {
    const double angle = frame * 0.1;
    x = static_cast<int>(size.width * (0.5 + 0.3 * std::cos(angle)));
    y = static_cast<int>(size.height * (0.5 + 0.3 * std::sin(angle)));
}
