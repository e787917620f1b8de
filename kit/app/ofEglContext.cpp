#include "ofEglContext.h"

#include <epoxy/egl.h>

#include <cstdio>
#include <type_traits>

#include "../detail/ofKitState.h"

static_assert(std::is_same_v<EGLDisplay, void*> && std::is_same_v<EGLContext, void*>,
              "ofEglContext keeps EGL's handles as void*");

namespace {

// Without a display there is only Mesa's surfaceless platform, reached through the
// platform extension; libepoxy aborts the process when asked for an entry point that no
// EGL vendor provides, so both are looked for among the client extensions first.
bool offersSurfacelessPlatform() {
    return epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base") &&
           epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless");
}

// The surfaceless display is one per process, shared by every context on it; terminating
// it would end all of them, so that waits for the last.
void releaseDisplay(EGLDisplay display) {
    if (--kitDetail::kit().surfacelessContexts == 0) eglTerminate(display);
}

}  // namespace

ofEglContext::~ofEglContext() {
    destroy();
}

bool ofEglContext::fail(const char* what, std::string& reason) {
    char line[200];
    std::snprintf(line, sizeof(line), "headless GL: %s (EGL error 0x%x)", what, eglGetError());
    reason = line;
    destroy();
    return false;
}

bool ofEglContext::create(std::string& reason) {
    if (isCreated()) return true;
    if (!offersSurfacelessPlatform()) {
        reason =
            "headless GL: no EGL vendor offers a display-less (surfaceless) platform; "
            "Mesa's EGL (libegl-mesa0) provides one";
        return false;
    }
    display_ =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY) return fail("no surfaceless EGL display", reason);
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display_, &major, &minor)) {
        display_ = EGL_NO_DISPLAY;
        return fail("the surfaceless EGL display cannot be initialised", reason);
    }
    ++kitDetail::kit().surfacelessContexts;
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL offers no desktop OpenGL", reason);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context_ == EGL_NO_CONTEXT) {
        return fail("the driver offers no OpenGL 4.5 compatibility-profile context", reason);
    }
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
        return fail("the new context cannot be made current", reason);
    }
    return true;
}

void ofEglContext::makeCurrent() const {
    if (isCreated()) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

void ofEglContext::destroy() {
    if (display_ == EGL_NO_DISPLAY) return;
    if (context_ != EGL_NO_CONTEXT) {
        if (eglGetCurrentContext() == context_) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(display_, context_);
    }
    releaseDisplay(display_);
    context_ = EGL_NO_CONTEXT;
    display_ = EGL_NO_DISPLAY;
}
