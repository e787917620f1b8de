#pragma once

#include <vector>

#include "ofAppHeadlessWindow.h"
#include "ofFbo.h"

// The test process's headless window: created on first use at 640 x 480 and kept for
// the rest of the process, so every test shares one real GL context.
ofAppHeadlessWindow& headlessWindow();
// Whether headlessWindow() has made the context yet; before that no GL call can be made.
bool headlessWindowCreated();

// Puts the kit back in the state a fresh window has: window target current, blending
// off, white colour, filled shapes, identity modelview, the window cleared to black.
void resetKitState();

// The framebuffer's colour texels as floats, row 0 first, four channels each.
std::vector<float> readTexels(const ofFbo& fbo);
// The same for any texture.
std::vector<float> readTexels(const ofTexture& texture);
// One texel (r, g, b, a) out of readTexels' result.
struct Texel {
    float r, g, b, a;
};
Texel texelAt(const std::vector<float>& texels, int width, int x, int y);

// Writes float RGBA texels (row 0 first) straight into the framebuffer's texture.
void writeTexels(ofFbo& fbo, const std::vector<float>& texels);

// The window's pixels, 8-bit RGBA, top row first.
std::vector<unsigned char> readWindow();
