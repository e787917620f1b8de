#pragma once

#include <optional>
#include <string>

#include "../utils/ofLog.h"

namespace kitDetail {

// The process-wide settings' part of the kit state: the data folder, the log and GL
// debugging (a private header: applications use ofDataPath.h, ofLog.h and ofGLDebug.h).
struct SettingsState {
    // Unset until first asked for: then the default beside the executable.
    std::optional<std::string> dataRoot;
    ofLogLevel logLevel = OF_LOG_NOTICE;
    ofLogSink logSink;
    // Unset until first asked for: then KELVRA_GL_DEBUG decides.
    std::optional<bool> glDebug;
};

}  // namespace kitDetail
