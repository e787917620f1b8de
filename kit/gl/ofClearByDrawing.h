#pragma once

// Whether ofClearColorByDrawing gives what glClear would for this framebuffer format and
// colour: a 32-bit float RGBA target (whose clear llvmpipe does one 16-byte copy per pixel,
// slower than drawing) and every channel in [0, 1] (the fixed-function colour is clamped
// there, a clear colour for a float target is not).
bool ofClearsColorByDrawing(int internalFormat, float r, float g, float b, float a);

// Sets the bound target's width x height pixels from (0, 0) to (r, g, b, a) by drawing one
// constant-colour rectangle, as glClear(GL_COLOR_BUFFER_BIT) would: the scissor and the
// colour mask apply; blending, the depth, stencil and alpha tests, texturing, lighting,
// fog, culling, clipping, the program and the matrices do not. All of that state is as
// before on return.
void ofClearColorByDrawing(float r, float g, float b, float a, int width, int height);
