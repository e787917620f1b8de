#pragma once

#include <string>

class ofImage;

// How a picture is laid into a frame, such as a window.
enum class ofFitMode {
    None,     // at its own size in the top-left corner; the frame cuts off what overhangs
    Contain,  // scaled to lie whole inside the frame, centred; bars are left beside it
    Cover,    // scaled to fill the whole frame, centred; what overhangs is cut off
};

// "none", "contain" or "cover"; false for any other name.
bool ofParseFitMode(const std::string& name, ofFitMode& mode);
const char* ofFitModeName(ofFitMode mode);

// Which part of a picture shows, and where in the frame it lands.
struct ofPictureLayout {
    // The part of the picture that shows, in picture pixels; its edges may fall between
    // pixels when the picture is scaled.
    double sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    // Its place and size in the frame, in whole frame pixels.
    int x = 0, y = 0, width = 0, height = 0;

    bool contains(int frameX, int frameY) const {
        return frameX >= x && frameY >= y && frameX < x + width && frameY < y + height;
    }
};

// Without fitting the whole picture lands at its own size at the frame's origin. Scaled
// sizes are rounded to whole pixels, at least one, and centred (the extra pixel of an odd
// remainder goes right and down).
ofPictureLayout ofLayoutPicture(ofFitMode mode, int pictureWidth, int pictureHeight, int frameWidth,
                                int frameHeight);

// Loads the picture and gives the part that shows, scaled to its place in the frame, as an
// image of that size (layout.width x layout.height); only the scaled pixels ever reach the
// GL, so a large photo costs what a frame-sized picture does. A picture that cannot be
// loaded logs as ofImage::loadImage does and leaves `fitted` empty and `layout` 0 x 0.
bool ofLoadFittedImage(const std::string& path, ofFitMode mode, int frameWidth, int frameHeight,
                       ofImage& fitted, ofPictureLayout& layout);
