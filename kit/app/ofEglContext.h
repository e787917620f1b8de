#pragma once

#include <epoxy/egl.h>

// A GL 4.5 compatibility-profile context on EGL's surfaceless platform: real OpenGL
// without a display (Mesa's llvmpipe on machines without a GPU). It has no default
// framebuffer; whoever uses it renders into framebuffers of their own.
class ofEglContext {
public:
    ofEglContext() = default;
    ~ofEglContext();
    ofEglContext(const ofEglContext&) = delete;
    ofEglContext& operator=(const ofEglContext&) = delete;

    // Creates the context and makes it current; gives false (and logs why) on failure.
    bool create();
    void destroy();
    bool isCreated() const { return context != EGL_NO_CONTEXT; }

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};
