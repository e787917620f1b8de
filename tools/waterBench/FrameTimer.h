#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "BenchOptions.h"

// Untimed frames first, that let llvmpipe build its code and the caches settle.
constexpr int kWarmUpFrames = 5;

using BenchClock = std::chrono::steady_clock;

double millisecondsSince(BenchClock::time_point start);

// Runs warm-up plus timed frames: prepare() untimed, then step() timed. Gives the
// milliseconds of each timed step.
std::vector<double> timeFrames(int frames, const std::function<void()>& prepare,
                               const std::function<void()>& step);

// A pointer going round in a circle, so the ripples keep coming wherever the size.
void pointerOnCircle(int frame, const BenchSize& size, int& x, int& y);
