#include "KelvraOscEcho.h"

#include "ofToString.h"

namespace {

// Enough to recognise the message by, few enough that a packet of 12 000 numbers is one
// short line rather than 60 KB.
constexpr size_t kEchoedNumbers = 8;
constexpr size_t kEchoedNameLength = 64;

}  // namespace

std::string kelvraEchoedName(const std::string& name) {
    return name.size() <= kEchoedNameLength ? name : name.substr(0, kEchoedNameLength) + "...";
}

std::string kelvraEchoedNumbers(const std::vector<float>& numbers) {
    std::string text;
    for (size_t i = 0; i < numbers.size() && i < kEchoedNumbers; ++i)
        text += " " + ofToString(numbers[i]);
    if (numbers.size() > kEchoedNumbers)
        text += " ... (" + std::to_string(numbers.size()) + " numbers)";
    return text;
}
