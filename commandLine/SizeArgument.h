#pragma once

#include <string>

// The largest side a window or an effect may have: larger than any texture the GL makes,
// so nothing could follow such a window.
constexpr int kLargestWindowSide = 16384;

// Whether a side may be written with leading zeros ("0640").
enum class LeadingZeros { allowed, refused };

// "WxH": two whole numbers from 1 to `largestSide` around the first 'x', nothing else.
// Width and height are set only when both sides are taken.
bool readSize(const std::string& text, int& width, int& height,
              int largestSide = kLargestWindowSide, LeadingZeros zeros = LeadingZeros::allowed);
