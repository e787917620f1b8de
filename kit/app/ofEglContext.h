#pragma once

#include <epoxy/egl.h>

#include <string>

// A GL 4.5 compatibility-profile context on EGL's surfaceless platform: real OpenGL
// without a display (Mesa's llvmpipe on machines without a GPU). It has no default
// framebuffer; whoever uses it renders into framebuffers of their own. Several may live
// at once; each is its own GL context.
class ofEglContext {
public:
    ofEglContext() = default;
    ~ofEglContext();
    ofEglContext(const ofEglContext&) = delete;
    ofEglContext& operator=(const ofEglContext&) = delete;

    // Creates the context and makes it current. On failure gives false and says why in
    // `reason`, having called nothing that EGL does not offer.
    bool create(std::string& reason);
    void makeCurrent() const;
    void destroy();
    bool isCreated() const { return context != EGL_NO_CONTEXT; }

private:
    bool fail(const char* what, std::string& reason);

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};
