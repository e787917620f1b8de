#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "ofEglContext.h"

// The water update written by hand straight against GL, with nothing of the kit but the
// headless context it runs in: the reference for what the kit's own layers cost. It runs the same
// three passes with the same programs and the same GL state the demo leaves (blending on):
// simulation into the bounce map, copy into the pair's destination, render of the picture, and a
// swap of the pair by pointers, the first one keeping the roles as the effect's pair does. It
// computes the effect's values: the heights are read with nearest filtering (every read is at a
// texel centre, and the copy stays exact) and each pass's quad is drawn as power-of-two tiles,
// whose texture coordinates llvmpipe interpolates exactly (over one quad of another side they
// are off by a unit in the last place, which moves the picture's filtered reads). Uniform
// locations are looked up once. Its set-up checks what a careful user's would: the size against
// the GL's limits, every framebuffer's completeness, the programs' links and the GL's error flag
// (its reasons name GL values as the kit does).
class RawGlWater {
public:
    RawGlWater(int width, int height);
    ~RawGlWater();
    RawGlWater(const RawGlWater&) = delete;
    RawGlWater& operator=(const RawGlWater&) = delete;

    bool ready() const { return failure_.empty(); }
    // Why the set-up failed, or "".
    const std::string& failureReason() const { return failure_; }
    void update();

    // Its textures, to give the passes chosen fields and picture and to read what they made:
    // four floats per texel, row 0 first.
    enum class Texture { current, previous, picture, bounceMap, rendered };
    void write(Texture texture, const std::vector<float>& texels);
    std::vector<float> read(Texture texture);

private:
    struct Target {
        GLuint texture = 0, framebuffer = 0;
    };

    bool createTargets();
    bool createTarget(Target& target, GLenum filter);
    Target& target(Texture texture);
    bool buildPrograms();
    GLuint buildProgram(const char* text);
    void setUpState();
    void bind(const Target& target);
    void drawQuad();
    void simulate();
    void copyNewField();
    void render();

    int width_, height_;
    ofEglContext context_;
    Target pair_[2], picture_, bounceMap_, rendered_;
    Target* source_ = &pair_[0];
    Target* destination_ = &pair_[1];
    bool swapped_ = false;
    GLuint simulation_ = 0, refraction_ = 0;
    GLint backbufferAt_ = -1, currentAt_ = -1, dampingAt_ = -1, pictureAt_ = -1, bounceAt_ = -1;
    std::string failure_ = "not set up";
};
