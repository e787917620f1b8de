#pragma once

#include <string>

#include "PathContext.h"
#include "GlLimits.h"
#include "ofLog.h"

// While it exists, keeps the first error the kit logs (every line still goes to standard
// error): a GL path whose run logged an error did not measure what it claims to.
class KitErrorWatch {
public:
    KitErrorWatch();
    ~KitErrorWatch();
    KitErrorWatch(const KitErrorWatch&) = delete;
    KitErrorWatch& operator=(const KitErrorWatch&) = delete;

    const std::string& firstError() const;

private:
    void watch(ofLogLevel level, const std::string& message);

    std::string firstError_;
    ofScopedLogSink sink_;
};

// The largest sizes the current GL context holds.
GlLimits currentGlLimits();

// Threads llvmpipe runs in this process (0 under another driver).
int llvmpipeThreads();

// The end of a GL path, while its context still exists: an error the GL still holds or
// the kit logged on the way makes the figures worthless.
PathMeasurement finishGlRun(const KitErrorWatch& watch, std::vector<std::vector<double>> rows);
