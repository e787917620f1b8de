#pragma once

#include <vector>

#include "../gl/ofGL.h"

namespace kitDetail {

// A window-sized framebuffer's colour as 8-bit RGBA, top row first (for the default
// framebuffer, its back buffer).
void readWindowPixels(GLuint framebuffer, int width, int height, std::vector<unsigned char>& rgba);

}  // namespace kitDetail
