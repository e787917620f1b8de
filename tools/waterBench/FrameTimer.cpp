#include "FrameTimer.h"

#include <cmath>

double millisecondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

std::vector<double> timeFrames(int frames, const std::function<void()>& prepare,
                               const std::function<void()>& step) {
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    for (int frame = 0; frame < kWarmUpFrames + frames; ++frame) {
        prepare();
        const BenchClock::time_point start = BenchClock::now();
        step();
        if (frame >= kWarmUpFrames) times.push_back(millisecondsSince(start));
    }
    return times;
}

void pointerOnCircle(int frame, const BenchSize& size, int& x, int& y) {
    const double angle = frame * 0.1;
    x = static_cast<int>(size.width * (0.5 + 0.3 * std::cos(angle)));
    y = static_cast<int>(size.height * (0.5 + 0.3 * std::sin(angle)));
}
