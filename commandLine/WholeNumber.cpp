#include "WholeNumber.h"

#include <charconv>
#include <climits>

WholeNumberReading readWholeNumber(const std::string& text, long long least, long long largest,
                                   long long& value) {
    const char* end = text.data() + text.size();
    long long parsed = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    const bool outOfRange = error == std::errc::result_out_of_range;
    if (text.empty() || stop != end || (error != std::errc() && !outOfRange)) {
        return WholeNumberReading::notWhole;
    }
    if (outOfRange)
        return text[0] == '-' ? WholeNumberReading::notWhole : WholeNumberReading::tooLarge;
    if (parsed < least) return WholeNumberReading::notWhole;
    if (parsed > largest) return WholeNumberReading::tooLarge;
    value = parsed;
    return WholeNumberReading::whole;
}

std::string wholeNumberReason(WholeNumberReading reading, long long least, long long largest) {
    if (reading == WholeNumberReading::tooLarge) {
        return "is too large (at most " + std::to_string(largest) + ")";
    }
    return "is not a whole number of at least " + std::to_string(least);
}

std::string parseWholeNumber(const std::string& text, int least, int& value) {
    long long parsed = 0;
    const WholeNumberReading reading = readWholeNumber(text, least, INT_MAX, parsed);
    if (reading != WholeNumberReading::whole) return wholeNumberReason(reading, least, INT_MAX);
    value = static_cast<int>(parsed);
    return "";
}
