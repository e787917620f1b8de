#include "SizeArgument.h"

#include "WholeNumber.h"

namespace {

bool readSide(const std::string& text, int largestSide, LeadingZeros zeros, int& side) {
    if (zeros == LeadingZeros::refused && !text.empty() && text[0] == '0') return false;
    long long value = 0;
    if (readWholeNumber(text, 1, largestSide, value) != WholeNumberReading::whole) return false;
    side = static_cast<int>(value);
    return true;
}

}  // namespace

bool readSize(const std::string& text, int& width, int& height, int largestSide,
              LeadingZeros zeros) {
    const size_t x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !readSide(text.substr(0, x), largestSide, zeros, w) ||
        !readSide(text.substr(x + 1), largestSide, zeros, h)) {
        return false;
    }
    width = w;
    height = h;
    return true;
}
