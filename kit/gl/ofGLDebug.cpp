#include "ofGLDebug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "../detail/ofGLPlatform.h"
#include "../detail/ofKitState.h"
#include "../detail/ofSettingsState.h"
#include "../utils/ofLog.h"
#include "ofGL.h"

namespace {

// Read from the environment at the first question, then kept with the kit's settings.
bool& debugSetting() {
    std::optional<bool>& on = kitDetail::kit().settings->glDebug;
    if (!on) {
        const char* value = std::getenv("KELVRA_GL_DEBUG");
        on = value && std::strcmp(value, "1") == 0;
    }
    return *on;
}

std::string hexadecimal(GLenum value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", static_cast<unsigned>(value));
    return text;
}

// The desktop GL's values for what GLES 3 (a browser's GL) never reports and so does not
// name.
constexpr GLenum kStackOverflow = 0x0503;
constexpr GLenum kStackUnderflow = 0x0504;
constexpr GLenum kContextLost = 0x0507;
constexpr GLenum kIncompleteDrawBuffer = 0x8CDB;
constexpr GLenum kIncompleteReadBuffer = 0x8CDC;
constexpr GLenum kIncompleteLayerTargets = 0x8DA8;

}  // namespace

void ofSetGLDebug(bool on) {
    debugSetting() = on;
}

bool ofGetGLDebug() {
    return debugSetting();
}

int ofReportGLErrors(const std::string& where) {
    int pending = 0;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ofLog(OF_LOG_ERROR, "GL error " + ofGLErrorName(error) + " " + where);
        ++pending;
    }
    kitDetail::logDriverMessages();
    kitDetail::keepDriverErrorMessages();
    return pending;
}

std::string ofGLErrorName(GLenum error) {
    switch (error) {
        case GL_NO_ERROR:
            return "GL_NO_ERROR";
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        case kStackOverflow:
            return "GL_STACK_OVERFLOW";
        case kStackUnderflow:
            return "GL_STACK_UNDERFLOW";
        case kContextLost:
            return "GL_CONTEXT_LOST";
        default:
            return hexadecimal(error);
    }
}

std::string ofFramebufferStatusName(GLenum status) {
    switch (status) {
        case GL_FRAMEBUFFER_COMPLETE:
            return "GL_FRAMEBUFFER_COMPLETE";
        case GL_FRAMEBUFFER_UNDEFINED:
            return "GL_FRAMEBUFFER_UNDEFINED";
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
            return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
            return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
        case kIncompleteDrawBuffer:
            return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
        case kIncompleteReadBuffer:
            return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
        case GL_FRAMEBUFFER_UNSUPPORTED:
            return "GL_FRAMEBUFFER_UNSUPPORTED";
        case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
            return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
        case kIncompleteLayerTargets:
            return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
        default:
            return hexadecimal(status);
    }
}

bool ofBoundTextureHasStorage(GLenum target, int width, int height) {
    return kitDetail::boundTextureHasStorage(target, width, height);
}
