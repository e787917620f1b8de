#include "GlRunCheck.h"

#include <dirent.h>

#include <cstdio>
#include <fstream>

#include "ofMain.h"

namespace {

std::string& keptError() {
    static std::string error;
    return error;
}

}  // namespace

KitErrorWatch::KitErrorWatch() {
    keptError().clear();
    ofSetLogSink([](ofLogLevel level, const std::string& message) {
        std::fprintf(stderr, "[ %s ] %s\n", ofLogLevelName(level), message.c_str());
        if (level < OF_LOG_ERROR || !keptError().empty()) return;
        keptError() = message;
        // Told to the bench at once: a kit that cannot start ends the process right after.
        std::printf("ERROR %s\n", message.c_str());
        std::fflush(stdout);
    });
}

KitErrorWatch::~KitErrorWatch() {
    ofSetLogSink(nullptr);
}

const std::string& KitErrorWatch::firstError() const {
    return keptError();
}

GlLimits currentGlLimits() {
    GlLimits limits;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.texture);
    glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &limits.rectangleTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limits.renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    limits.viewportWidth = viewport[0];
    limits.viewportHeight = viewport[1];
    return limits;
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
