#pragma once

// Draws the rectangle (x, y, w, h) in immediate mode at z = 0 with texture coordinates
// running linearly from (s0, t0) at (x, y) to (s1, t1) at (x + w, y + h), vertices in
// the order (x, y), (x + w, y), (x + w, y + h), (x, y + h).
//
// A rasteriser derives the coordinates' gradients from the reciprocal of the triangle's
// area, which is exact only for powers of two. So a rectangle with whole-number sides is
// drawn as pieces whose sides are powers of two: interpolated coordinates then hit texel
// centres exactly, and a linearly filtered read at a pixel centre gives the texel's value
// bit for bit. Any other rectangle is drawn as one quad.
void ofDrawTexturedQuad(float x, float y, float w, float h, float s0, float t0, float s1, float t1);
