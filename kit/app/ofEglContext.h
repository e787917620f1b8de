#pragma once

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
    bool isCreated() const { return context_ != nullptr; }

private:
    bool fail(const char* what, std::string& reason);

    // EGL's display and context handles, kept untyped so that EGL's headers reach no one
    // who includes this one (EGL_NO_DISPLAY and EGL_NO_CONTEXT are null).
    void* display_ = nullptr;
    void* context_ = nullptr;
};
