#pragma once

#include "ofGLHandle.h"

// Clears a 32-bit float colour target by drawing one triangle over it with a program of the
// kit's own, which llvmpipe fills faster than glClear's per-pixel 16-byte copy. The program
// writes the colour as given, so the texels are bit for bit glClear's. As for glClear, the
// scissor and the colour mask apply; blending, the depth, stencil and alpha tests, culling,
// polygon modes, stipple, smoothing, the logic op, clip planes, colour clamping and the
// program and vertex array in use do not, and all of them are as before on return. One per
// GL context, in its resources; made on the first clear, nothing is made per clear.
class ofFloatClear {
public:
    // Needs the context current; builds the program and the triangle's buffer.
    ofFloatClear();

    // Sets the bound target's width x height pixels from (0, 0) to (r, g, b, a).
    void clear(float r, float g, float b, float a, int width, int height) const;

    // Whether clears of a framebuffer of this internal format are drawn.
    static bool drawsClearsOf(int internalFormat);

private:
    ofProgramHandle program_;
    ofBufferHandle corners_;
    ofVertexArrayHandle vertexArray_;
    GLint colourLocation_ = -1;
    GLint clipPlanes_ = 0;
};
