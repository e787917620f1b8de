#pragma once

#include <string>

// How a command-line text reads as a whole number in a range.
enum class WholeNumberReading { whole, notWhole, tooLarge };

// The whole text as a decimal number from `least` to `largest`, nothing before or after it.
// Digits beyond what a long long holds count as too large, unless the number is negative.
WholeNumberReading readWholeNumber(const std::string& text, long long least, long long largest,
                                   long long& value);

// Why a reading that is not whole was refused, for an option's error:
// "is not a whole number of at least L" or "is too large (at most M)".
std::string wholeNumberReason(WholeNumberReading reading, long long least, long long largest);

// The whole text as a decimal int of at least `least`: "" on success, else why not, as
// "is not a whole number of at least L" or "is too large (at most 2147483647)".
std::string parseWholeNumber(const std::string& text, int least, int& value);
