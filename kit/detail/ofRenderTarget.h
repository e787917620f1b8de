#pragma once

#include <vector>

#include "../gl/ofGL.h"

class ofFbo;

namespace kitDetail {

// The kit's render-target stack (a private header: applications draw through ofFbo and
// ofGraphics.h).
//
// Where drawing goes: the window (its default framebuffer, or the headless window's
// own framebuffer) at the bottom, framebuffers begun on top of it. The kit keeps
// this itself so that begin/end never have to ask the GL what was bound.
struct RenderTarget {
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    // The window counts rows downwards from its top; framebuffers upwards from row 0.
    bool yDown = false;
    // The window's entry stands for whatever the window is when it is bound again: its
    // framebuffer and size may change (a resize) while a framebuffer is begun on top.
    bool isWindow = false;
    // The framebuffer object drawn into, so that clears and depth testing reach it.
    ofFbo* fbo = nullptr;
};

// Window backends call this when the context is created and when the size changes; a
// window entry that is current is bound again at once.
void setWindowTarget(GLuint framebuffer, int width, int height);
const RenderTarget& getWindowTarget();
const RenderTarget& getCurrentTarget();

// Binds the target with a viewport of its size; the previous target is restored by
// popRenderTarget, matrices included.
void pushRenderTarget(const RenderTarget& target, bool setupScreen);
void popRenderTarget();
// A 60 degree perspective view of the target, centred on it and seen from the distance
// at which the plane z = 0 shows one unit per pixel. It is scaled (a projective no-op)
// so that w is exactly 1 on that plane, which keeps flat drawing free of rounding.
void loadScreenProjection(const RenderTarget& target);
// Drops every begun target and binds the window.
void resetRenderTargets();

// Drawing goes to the window until a framebuffer is begun.
struct TargetState {
    RenderTarget window{0, 0, 0, true, true};
    RenderTarget current = window;
    std::vector<RenderTarget> saved;
};

}  // namespace kitDetail
