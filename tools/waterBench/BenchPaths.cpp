/*
 * Picks the measuring function by the path's id, hands it the context unchanged and returns its
 * result as it is.
 */
#include "BenchPaths.h"

#include "CpuPaths.h"
#include "KitPaths.h"
#include "RawGlPath.h"

PathMeasurement measurePath(const BenchPathInfo& path, const PathContext& context) {
    // There is no default label, so compilers that warn about unhandled enum values can point out
    // a new id without a case.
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
    // Reached only by an id without a case above.
    return failedPath("no way to measure " + path.name);
}
