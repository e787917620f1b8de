#pragma once

#include <chrono>
#include <functional>
#include <vector>

// How the benches time frames, so that their figures mean the same.

// Untimed frames first, that let llvmpipe build its code and the caches settle.
constexpr int kWarmUpFrames = 5;

using BenchClock = std::chrono::steady_clock;

double milliseconds(BenchClock::duration span);
double millisecondsSince(BenchClock::time_point start);

// Runs warm-up plus timed frames: prepare() untimed, then step() timed. Gives the
// milliseconds of each timed step.
std::vector<double> timeFrames(int frames, const std::function<void()>& prepare,
                               const std::function<void()>& step);

// A hook for after each displayed frame of a window (its GL work finished, frames numbered
// from 0) that adds to `times` the milliseconds since the display before, for each of the
// frames after the warm-up: a frame as a person sees it, the loop's own work included.
std::function<void(int frame)> timeDisplayIntervals(std::vector<double>& times);

// The middle value, or for an even count the mean of the two middle values; 0 for none.
double median(std::vector<double> values);
