#include "ofxWaterResolution.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace {

int roundedSide(double side) {
    return std::max(1, static_cast<int>(std::lround(side)));
}

bool wholeNumber(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

bool decimalNumber(const std::string& text, float& value) {
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    stream >> value;
    return !text.empty() && stream && stream.peek() == std::char_traits<char>::eof();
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
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << scale_;
    return text.str();
}
