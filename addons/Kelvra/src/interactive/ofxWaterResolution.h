#pragma once

#include <string>

// How large the water's height field is against its picture: the picture's own size (the
// default), a scale of it, or a width in pixels with the picture's aspect. A smaller field
// makes the simulation cheaper; the render still runs at the picture's size and reads the
// field with linear filtering.
class ofxWaterResolution {
public:
    // The picture's own size.
    ofxWaterResolution() = default;
    // A scale in (0, 1] of both sides.
    static ofxWaterResolution scale(float factor);
    // A width in pixels from 1 on; the height follows the picture's aspect.
    static ofxWaterResolution width(int pixels);
    // "0.5" (a scale in (0, 1]) or "320" (a whole width above 1). "" when the text was
    // taken, otherwise why not.
    static std::string parse(const std::string& text, ofxWaterResolution& resolution);

    bool isFullSize() const { return kind_ == Kind::fullSize; }
    // The field's size for a picture of this size: each side at least 1 and never larger
    // than the picture's; a 0 x 0 picture has a 0 x 0 field.
    void fieldSize(int pictureWidth, int pictureHeight, int& fieldWidth, int& fieldHeight) const;
    // As parse() takes it back.
    std::string toString() const;

private:
    enum class Kind { fullSize, scale, width };
    Kind kind_ = Kind::fullSize;
    float scale_ = 1.f;
    int width_ = 0;
};
