#include "ofGLDebug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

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

#ifdef __EMSCRIPTEN__
// WebGL keeps no message log; the error flags are all it reports.
void keepErrorMessages() {}
void logDriverMessages() {}
#else
bool hasDebugLog() {
    return epoxy_has_gl_extension("GL_KHR_debug");
}

// Without a callback the driver queues its messages; only errors are asked for, so the
// queue holds what explains the flags and nothing else.
void keepErrorMessages() {
    if (!hasDebugLog()) return;
    glEnable(GL_DEBUG_OUTPUT);
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
}

void logDriverMessages() {
    if (!hasDebugLog()) return;
    GLint longest = 0;
    glGetIntegerv(GL_MAX_DEBUG_MESSAGE_LENGTH, &longest);
    std::vector<GLchar> text(static_cast<size_t>(longest > 0 ? longest : 1));
    GLsizei length = 0;
    while (glGetDebugMessageLog(1, static_cast<GLsizei>(text.size()), nullptr, nullptr, nullptr,
                                nullptr, &length, text.data()) > 0) {
        ofLog(OF_LOG_ERROR, std::string("GL: ") + text.data());
    }
}
#endif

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
    logDriverMessages();
    keepErrorMessages();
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
        case GL_STACK_OVERFLOW:
            return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW:
            return "GL_STACK_UNDERFLOW";
        case GL_CONTEXT_LOST:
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
        case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
            return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
        case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
            return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
        case GL_FRAMEBUFFER_UNSUPPORTED:
            return "GL_FRAMEBUFFER_UNSUPPORTED";
        case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
            return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
        case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
            return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
        default:
            return hexadecimal(status);
    }
}

bool ofBoundTextureHasStorage(GLenum target, int width, int height) {
#ifdef __EMSCRIPTEN__
    // WebGL cannot be asked a texture's size; it refuses a size beyond its largest texture,
    // which the callers have checked, and reports running out of memory only through the
    // error flag, which stays pending for the caller as it does on the desktop.
    static_cast<void>(target);
    return width >= 0 && height >= 0;
#else
    GLint storedWidth = 0, storedHeight = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &storedWidth);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &storedHeight);
    return storedWidth == width && storedHeight == height;
#endif
}
