#pragma once

#include "ofGL.h"

// A rectangle texture addressed in texels, with linear filtering and clamp-to-edge
// wrapping. Owns its GL name; movable, not copyable.
class ofTexture {
public:
    ofTexture() = default;
    ~ofTexture();
    ofTexture(ofTexture&& other) noexcept;
    ofTexture& operator=(ofTexture&& other) noexcept;
    ofTexture(const ofTexture&) = delete;
    ofTexture& operator=(const ofTexture&) = delete;

    // Replaces any previous storage; the contents are undefined until written.
    // Gives false (and logs) when the GL could not create it.
    bool allocate(int width, int height, int internalFormat);
    // Uploads 8-bit RGBA pixels, top row first, into texel row 0 onwards.
    void loadData(const unsigned char* rgba, int width, int height);
    void clear();

    bool isAllocated() const { return id != 0; }
    float getWidth() const { return static_cast<float>(width); }
    float getHeight() const { return static_cast<float>(height); }
    int getInternalFormat() const { return internalFormat; }
    GLuint getTextureId() const { return id; }
    GLenum getTextureTarget() const { return GL_TEXTURE_RECTANGLE; }

    // Texel (x, y) lands at (x0 + x, y0 + y) in the current coordinates, multiplied by
    // the current colour and blended with the current blend mode. An empty texture
    // draws nothing.
    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;

private:
    GLuint id = 0;
    int width = 0, height = 0;
    int internalFormat = 0;
};
