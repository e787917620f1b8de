#pragma once

#include "ofGL.h"
#include "ofGLHandle.h"

// A sampler object: bound to a texture unit, its filtering (and clamp-to-edge wrapping)
// replaces the texture's own for every read through that unit, while the texture itself
// keeps its state for every other reader. Movable, not copyable.
class ofSampler {
public:
    // GL_NEAREST or GL_LINEAR, for minification and magnification alike.
    void allocate(GLenum filter);
    bool isAllocated() const { return static_cast<bool>(name_); }

    void bind(int unit) const;
    // Gives the unit back to the bound texture's own state.
    static void unbind(int unit);

private:
    ofSamplerHandle name_;
};
