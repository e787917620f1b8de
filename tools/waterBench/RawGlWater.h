#pragma once

#include <epoxy/gl.h>

#include <string>

#include "ofEglContext.h"

// The water update written by hand straight against GL, with nothing of the kit but the
// headless context it runs in: the reference for what the kit's own layers cost. It runs the same
// three passes with the same programs and the same GL state the demo leaves (blending on):
// simulation into the bounce map, copy into the pair's destination, render of the picture, and a
// swap of the pair by pointers. Uniform locations are looked up once. Its set-up checks what a
// careful user's would: the size against the GL's limits, every framebuffer's completeness, the
// programs' links and the GL's error flag (its reasons name GL values as the kit does).
class RawGlWater {
public:
    RawGlWater(int width, int height);
    ~RawGlWater();
    RawGlWater(const RawGlWater&) = delete;
    RawGlWater& operator=(const RawGlWater&) = delete;

    bool ready() const { return failure.empty(); }
    // Why the set-up failed, or "".
    const std::string& failureReason() const { return failure; }
    void update();

private:
    struct Target {
        GLuint texture = 0, framebuffer = 0;
    };

    bool createTargets();
    bool createTarget(Target& target);
    bool buildPrograms();
    GLuint buildProgram(const char* text);
    void setUpState();
    void bind(const Target& target);
    void drawQuad();
    void simulate();
    void copyNewField();
    void render();

    int width, height;
    ofEglContext context;
    Target pair[2], picture, bounceMap, rendered;
    Target* source = &pair[0];
    Target* destination = &pair[1];
    GLuint simulation = 0, refraction = 0;
    GLint backbufferAt = -1, currentAt = -1, dampingAt = -1, pictureAt = -1, bounceAt = -1;
    std::string failure = "not set up";
};
