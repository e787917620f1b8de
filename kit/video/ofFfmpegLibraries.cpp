#include "ofFfmpegLibraries.h"

extern "C" {
#include <libavdevice/version.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <dlfcn.h>

#include <mutex>

#define OF_FFMPEG_STRINGIFY(x) #x
#define OF_FFMPEG_SONAME(major) "libavdevice.so." OF_FFMPEG_STRINGIFY(major)

std::string ofFfmpegErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void ofQuietFfmpeg() {
    static std::once_flag quieted;
    std::call_once(quieted, [] { av_log_set_level(AV_LOG_QUIET); });
}

bool ofRegisterFfmpegDevices() {
    static std::once_flag loaded;
    static bool registered = false;
    std::call_once(loaded, [] {
        void* library = dlopen(OF_FFMPEG_SONAME(LIBAVDEVICE_VERSION_MAJOR), RTLD_NOW);
        if (library == nullptr) return;
        using RegisterAll = void (*)();
        const auto registerAll =
            reinterpret_cast<RegisterAll>(dlsym(library, "avdevice_register_all"));
        if (registerAll != nullptr) registerAll();
        registered = registerAll != nullptr;
    });
    return registered;
}
