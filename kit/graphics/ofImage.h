#pragma once

#include <string>
#include <vector>

#include "../gl/ofTexture.h"

// A picture held as 8-bit RGBA pixels, top row first, and uploaded to a rectangle texture.
class ofImage {
public:
    // A relative path is looked up in the data folder. Only a regular file is read, and
    // only one no larger than a picture within the limits can be (ofReadRegularFile). The
    // format is told by the file's content, else by its name. On failure the kit logs "Couldn't load image from "
    // and the path as passed, and the image is left empty (0 x 0).
    bool loadImage(const std::string& path);
    void clear();

    bool isAllocated() const { return width > 0 && height > 0; }
    float getWidth() const { return static_cast<float>(width); }
    float getHeight() const { return static_cast<float>(height); }
    const unsigned char* getPixels() const { return pixels.data(); }
    ofTexture& getTextureReference() { return texture; }

    // The whole picture at its own size with its top-left corner at (x, y), multiplied by
    // the current colour and blended with the current blend mode.
    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;

private:
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    ofTexture texture;
};
