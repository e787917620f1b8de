#pragma once

#include <string>
#include <vector>

#include "../gl/ofTexture.h"

// A picture held as 8-bit RGBA pixels, top row first, and uploaded to a rectangle texture.
// Movable, not copyable; the moved-from image is empty (0 x 0, no pixels, no texture).
class ofImage {
public:
    ofImage() = default;
    ofImage(ofImage&& other) noexcept;
    ofImage& operator=(ofImage&& other) noexcept;
    ofImage(const ofImage&) = delete;
    ofImage& operator=(const ofImage&) = delete;

    // A relative path is looked up in the data folder. Only a regular file is read, and
    // only one no larger than a picture within the limits can be (ofReadRegularFile). The
    // format is told by the file's content, else by its name. On failure the kit logs "Couldn't
    // load image from " and the path as passed, and the image is left empty (0 x 0).
    bool loadImage(const std::string& path);
    void clear();
    // Whether pixels are uploaded to the texture as they arrive (they are by default). An
    // image that only feeds the CPU, such as a large photo about to be scaled, skips it,
    // and its pictures need only fit the byte budget, not the GL's largest texture.
    void setUseTexture(bool uploads) { usesTexture_ = uploads; }
    // Takes 8-bit RGBA pixels, top row first, of this size.
    void setFromPixels(std::vector<unsigned char> rgba, int width, int height);

    // Writes the pixels as PNG or JPEG, as the name's extension says (see ofImageEncoder);
    // a relative path goes into the data folder. The file appears only when complete, so
    // a failed save leaves what was there. On failure the kit logs why and gives false.
    bool saveImage(const std::string& path) const;
    // Takes the pixels of the window's w x h rectangle whose top-left corner is (x, y),
    // counted from the window's top-left, as drawn so far in this frame; the part of the
    // rectangle outside the window is left out. The image gets that size and a texture.
    void grabScreen(int x, int y, int w, int h);

    bool isAllocated() const { return width_ > 0 && height_ > 0; }
    float getWidth() const { return static_cast<float>(width_); }
    float getHeight() const { return static_cast<float>(height_); }
    const unsigned char* getPixels() const { return pixels_.data(); }
    ofTexture& getTextureReference() { return texture_; }

    // The whole picture at its own size with its top-left corner at (x, y), multiplied by
    // the current colour and blended with the current blend mode.
    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;
    ofTexture texture_;
    bool usesTexture_ = true;
};

// The whole window as drawn so far in this frame, saved as ofImage::saveImage would.
bool ofSaveScreen(const std::string& path);
