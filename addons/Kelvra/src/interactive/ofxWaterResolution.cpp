#include "ofxWaterResolution.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

int roundedSide(double side) {
    return std::max(1, static_cast<int>(std::lround(side)));
}

bool wholeNumber(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

// As a stream in the classic locale reads a float, the whole text: strtof, kept to the
// characters of decimal notation (no hexadecimal, "inf" or "nan"). Streams are not used,
// since their locale machinery is most of a web module's code.
bool decimalNumber(const std::string& text, float& value) {
    if (text.empty() || text.find_first_not_of("0123456789+-.eE \t\n\v\f\r") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end != text.c_str() && *end == 0;
}

}  // namespace

ofxWaterResolution ofxWaterResolution::scale(float factor) {
    ofxWaterResolution resolution;
    resolution.kind_ = factor >= 1.f ? Kind::fullSize : Kind::scale;
    resolution.scale_ = std::clamp(factor, 0.f, 1.f);
    return resolution;
}

ofxWaterResolution ofxWaterResolution::width(int pixels) {
    ofxWaterResolution resolution;
    resolution.kind_ = Kind::width;
    resolution.width_ = std::max(pixels, 1);
    return resolution;
}

std::string ofxWaterResolution::parse(const std::string& text, ofxWaterResolution& resolution) {
    int pixels = 0;
    if (wholeNumber(text, pixels) && pixels > 1) {
        resolution = width(pixels);
        return "";
    }
    float factor = 0.f;
    if (decimalNumber(text, factor) && factor > 0.f && factor <= 1.f) {
        resolution = scale(factor);
        return "";
    }
    return "\"" + text + "\" is neither a scale in (0, 1] nor a width in pixels above 1";
}

void ofxWaterResolution::fieldSize(int pictureWidth, int pictureHeight, int& fieldWidth,
                                   int& fieldHeight) const {
    fieldWidth = pictureWidth;
    fieldHeight = pictureHeight;
    if (kind_ == Kind::fullSize || pictureWidth <= 0 || pictureHeight <= 0) return;
    const double factor = kind_ == Kind::scale
                              ? scale_
                              : static_cast<double>(std::min(width_, pictureWidth)) / pictureWidth;
    fieldWidth =
        kind_ == Kind::scale ? roundedSide(pictureWidth * factor) : std::min(width_, pictureWidth);
    fieldHeight = std::min(roundedSide(pictureHeight * factor), pictureHeight);
    fieldWidth = std::min(fieldWidth, pictureWidth);
}

std::string ofxWaterResolution::toString() const {
    if (kind_ == Kind::width) return std::to_string(width_);
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(scale_));
    return text;
}
