/*
 * Turns a fit mode and two sizes into a layout, that is, the part of the picture that shows and
 * the whole-pixel rectangle it lands in, and applies that layout to a picture loaded from disk.
 * ofLayoutPicture settles the unscaled cases itself and hands the rest to containLayout or
 * coverLayout, which divide by the picture's sides and so need them positive. ofLoadFittedImage
 * chains the steps: load, lay out, resample the shown region, store the result in the caller's
 * image. One table serves both directions between mode and name.
 */
#include "ofPictureFit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ofImage.h"
#include "ofResample.h"

namespace {

struct FitModeName {
    ofFitMode mode;
    const char* name;
};

constexpr FitModeName kFitModeNames[] = {
    {ofFitMode::None, "none"},
    {ofFitMode::Contain, "contain"},
    {ofFitMode::Cover, "cover"},
};

// The lower bound matters for thin pictures: 1000 x 1 in a 100 x 100 frame has scale 0.1, and its
// height would round to 0. frameSide must be at least 1, since std::clamp needs its bounds in
// order.
int scaledSide(int side, double scale, int frameSide) {
    return std::clamp(static_cast<int>(std::lround(side * scale)), 1, frameSide);
}

ofPictureLayout containLayout(int pictureWidth, int pictureHeight, int frameWidth,
                              int frameHeight) {
    // The smaller ratio is the one at which both sides still fit: 400 x 200 in 100 x 100 gives
    // min(0.25, 0.5) = 0.25, so the picture lands as 100 x 50 at y = 25.
    const double scale = std::min(static_cast<double>(frameWidth) / pictureWidth,
                                  static_cast<double>(frameHeight) / pictureHeight);
    ofPictureLayout layout;
    layout.sourceWidth = pictureWidth;
    layout.sourceHeight = pictureHeight;
    layout.width = scaledSide(pictureWidth, scale, frameWidth);
    layout.height = scaledSide(pictureHeight, scale, frameHeight);
    layout.x = (frameWidth - layout.width) / 2;
    layout.y = (frameHeight - layout.height) / 2;
    return layout;
}

// The frame is filled exactly; the part of the picture that shows has the frame's shape.
ofPictureLayout coverLayout(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight) {
    // The larger ratio leaves no gap: 400 x 200 in 100 x 100 gives max(0.25, 0.5) = 0.5, so 200 x
    // 200 picture pixels show, from sourceX = 100.
    const double scale = std::max(static_cast<double>(frameWidth) / pictureWidth,
                                  static_cast<double>(frameHeight) / pictureHeight);
    ofPictureLayout layout;
    layout.width = frameWidth;
    layout.height = frameHeight;
    // On the axis that fits exactly, rounding in the division could give slightly more than the
    // picture's side; the min keeps the region inside the picture.
    layout.sourceWidth = std::min<double>(pictureWidth, frameWidth / scale);
    layout.sourceHeight = std::min<double>(pictureHeight, frameHeight / scale);
    layout.sourceX = (pictureWidth - layout.sourceWidth) / 2;
    layout.sourceY = (pictureHeight - layout.sourceHeight) / 2;
    return layout;
}

}  // namespace

// Names match exactly, case included; on false, `mode` keeps the value it had.
bool ofParseFitMode(const std::string& name, ofFitMode& mode) {
    for (const FitModeName& entry : kFitModeNames) {
        if (name == entry.name) {
            mode = entry.mode;
            return true;
        }
    }
    return false;
}

const char* ofFitModeName(ofFitMode mode) {
    for (const FitModeName& entry : kFitModeNames) {
        if (mode == entry.mode) return entry.name;
    }
    return "none";
}

ofPictureLayout ofLayoutPicture(ofFitMode mode, int pictureWidth, int pictureHeight, int frameWidth,
                                int frameHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return {};
    // A frame without area cannot give a scale, so it is treated like None.
    if (mode == ofFitMode::None || frameWidth <= 0 || frameHeight <= 0) {
        ofPictureLayout layout;
        layout.sourceWidth = layout.width = pictureWidth;
        layout.sourceHeight = layout.height = pictureHeight;
        return layout;
    }
    if (mode == ofFitMode::Contain) {
        return containLayout(pictureWidth, pictureHeight, frameWidth, frameHeight);
    }
    return coverLayout(pictureWidth, pictureHeight, frameWidth, frameHeight);
}

bool ofLoadFittedImage(const std::string& path, ofFitMode mode, int frameWidth, int frameHeight,
                       ofImage& fitted, ofPictureLayout& layout) {
    // Both results are reset before anything can fail, so the early return below leaves them
    // empty.
    fitted.clear();
    layout = {};
    ofImage original;
    // This has to come before loading, so that the full-size picture makes no texture.
    original.setUseTexture(false);
    if (!original.loadImage(path)) return false;
    const int pictureWidth = static_cast<int>(original.getWidth());
    const int pictureHeight = static_cast<int>(original.getHeight());
    layout = ofLayoutPicture(mode, pictureWidth, pictureHeight, frameWidth, frameHeight);
    const ofSourceRegion region{layout.sourceX, layout.sourceY, layout.sourceWidth,
                                layout.sourceHeight};
    fitted.setFromPixels(ofResampleRgba(original.getPixels(), pictureWidth, pictureHeight, region,
                                        layout.width, layout.height),
                         layout.width, layout.height);
    return true;
}
