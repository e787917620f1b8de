#pragma once

#include <string>

#include "ofWindowLimits.h"

// The largest side --size takes: the kit's for a window.
constexpr int kLargestWindowSide = OF_LARGEST_WINDOW_SIDE;

// Whether a side may be written with leading zeros ("0640").
enum class LeadingZeros { allowed, refused };

// "WxH": two whole numbers from 1 to `largestSide` around the first 'x', nothing else.
// Width and height are set only when both sides are taken.
bool readSize(const std::string& text, int& width, int& height,
              int largestSide = kLargestWindowSide, LeadingZeros zeros = LeadingZeros::allowed);
