/*
 * Runs one measurement in the current process and prints the outcome as tagged lines on standard
 * output, with the exit status telling success from failure. The GL limits probe branches off
 * first, since it needs neither a path nor a scratch folder. Otherwise the options become a
 * PathContext, measurePath does the timing, and its rows are checked, summarised and printed in
 * the order in which the path lists their names.
 */
#include "BenchChild.h"

#include <cstdio>
#include <thread>

#include "BenchPaths.h"
#include "BenchResults.h"
#include "GlRunCheck.h"
#include "ScratchFolder.h"
#include "ofEglContext.h"
#include "ofMain.h"

namespace {

int reportFailure(const std::string& reason) {
    std::printf("FAILED %s\n", reason.c_str());
    return 1;
}

int probeGlLimits() {
    ofEglContext context;
    std::string reason;
    if (!context.create(reason)) return reportFailure(reason);
    const GlLimits limits = currentGlLimits();
    std::printf("LIMITS %d %d %d %d %d\n", limits.texture, limits.rectangleTexture,
                limits.renderbuffer, limits.viewportWidth, limits.viewportHeight);
    // Run with the most threads the bench asks for, it shows whether llvmpipe runs them.
    if (const int threads = llvmpipeThreads(); threads > 0) std::printf("GLTHREADS %d\n", threads);
    return 0;
}

// Looks at the first thread count alone. hardware_concurrency may return 0 when the number is
// unknown, hence the floor of one thread.
unsigned threadsFor(const BenchOptions& options) {
    const unsigned chosen = options.threads.empty() ? kAllThreads : options.threads.front();
    if (chosen != kAllThreads) return chosen;
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

int runBenchChild(const BenchOptions& options) {
    if (options.childPath == kGlLimitsProbe) return probeGlLimits();
    // Needs a name that findBenchPath knows: parseChildPath accepts no other, apart from the probe
    // handled above.
    const BenchPathInfo& path = *findBenchPath(options.childPath);
    // Run by hand, the child makes its own folder; run by the bench, it uses the bench's,
    // which the bench removes whatever becomes of the child.
    ScratchFolder ownFolder;
    std::string scratch = options.scratch, reason;
    if (scratch.empty()) {
        if (!ownFolder.create(reason)) return reportFailure(reason);
        scratch = ownFolder.path();
    }
    // sizes must not be empty here; checkCombination insists on exactly one for a child.
    const PathContext context{options.sizes.front(), options.frames, threadsFor(options), scratch,
                              options.resolution};
    const PathMeasurement measured = measurePath(path, context);
    if (!measured.failure.empty()) return reportFailure(measured.failure);
    // Rows are paired with their names by index below, so the two counts have to agree.
    if (measured.rows.size() != path.rows.size()) return reportFailure("rows missing");
    for (size_t row = 0; row < path.rows.size(); ++row) {
        const Figures figures = summarise(measured.rows[row]);
        if (!figures.measured) return reportFailure("no frame of " + path.rows[row] + " was timed");
        std::printf("ROW %s %.6f %.6f %.6f\n", path.rows[row].c_str(), figures.median, figures.min,
                    figures.max);
    }
    // A negative count means there is none to report, and the line is left out.
    if (measured.glThreads >= 0) std::printf("GLTHREADS %d\n", measured.glThreads);
    return 0;
}
