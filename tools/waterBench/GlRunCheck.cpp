#include "GlRunCheck.h"

#include <dirent.h>

#include <cstdio>
#include <fstream>

#include "ofGLCapabilities.h"
#include "ofMain.h"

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

// llvmpipe names its rasteriser threads "llvmpipe-N".
int llvmpipeThreads() {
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

PathMeasurement finishGlRun(const KitErrorWatch& watch, std::vector<std::vector<double>> rows) {
    ofReportGLErrors("after the timed frames");
    if (!watch.firstError().empty()) return failedPath(watch.firstError());
    return {std::move(rows), "", llvmpipeThreads()};
}
