#pragma once

#include <string>

// What the kit needs of the current context: OpenGL 2.0 with GLSL fragment programs,
// rectangle textures, float textures and framebuffer objects (core from 3.1, or as
// extensions). Empty when it has all of it; otherwise one sentence naming what is
// missing and the GL's version, for a start-up failure line.
std::string ofMissingGLCapabilities();

// The largest sizes the current context holds, in texels or pixels.
struct ofGLLimits {
    int texture = 0, rectangleTexture = 0, renderbuffer = 0, viewportWidth = 0, viewportHeight = 0;
};
ofGLLimits ofGetGLLimits();
