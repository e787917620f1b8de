#pragma once

#include <vector>

#include "../gl/ofGL.h"

// A window-sized framebuffer's colour as 8-bit RGBA, top row first (for the default
// framebuffer, its back buffer).
void ofReadWindowPixels(GLuint framebuffer, int width, int height,
                        std::vector<unsigned char>& rgba);
