#include "GlRunCheck.h"

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "ofGLCapabilities.h"
#include "ofMain.h"

namespace {

// How long a count of llvmpipe's threads waits for the last of them to name itself.
constexpr int kThreadNamingTries = 200;
constexpr int kThreadNamingWaitMs = 10;

// The rasteriser threads llvmpipe runs now: it names them "llvmpipe-N".
int namedRasteriserThreads() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    int count = 0;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("llvmpipe-", 0) == 0) ++count;
    }
    closedir(tasks);
    return count;
}

}  // namespace

KitErrorWatch::KitErrorWatch()
    : sink_([this](ofLogLevel level, const std::string& message) { watch(level, message); }) {}

KitErrorWatch::~KitErrorWatch() = default;

void KitErrorWatch::watch(ofLogLevel level, const std::string& message) {
    sink_.passOn(level, message);
    if (level < OF_LOG_ERROR || !firstError_.empty()) return;
    firstError_ = message;
    // Told to the bench at once: a kit that cannot start ends the process right after.
    std::printf("ERROR %s\n", message.c_str());
    std::fflush(stdout);
}

const std::string& KitErrorWatch::firstError() const {
    return firstError_;
}

GlLimits currentGlLimits() {
    const ofGLLimits limits = ofGetGLLimits();
    return {limits.texture, limits.rectangleTexture, limits.renderbuffer, limits.viewportWidth,
            limits.viewportHeight};
}

// Each thread names itself once it runs, so on a loaded machine some may still wear the
// process's name when the GL has just started: the count is read again, for a moment, until
// it reaches what LP_NUM_THREADS asked for.
int llvmpipeThreads() {
    const char* asked = std::getenv("LP_NUM_THREADS");
    const int wanted = asked ? std::atoi(asked) : 0;
    int count = namedRasteriserThreads();
    for (int tries = 0; count < wanted && tries < kThreadNamingTries; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kThreadNamingWaitMs));
        count = namedRasteriserThreads();
    }
    return count;
}

PathMeasurement finishGlRun(const KitErrorWatch& watch, std::vector<std::vector<double>> rows) {
    ofReportGLErrors("after the timed frames");
    if (!watch.firstError().empty()) return failedPath(watch.firstError());
    return {std::move(rows), "", llvmpipeThreads()};
}
