#include "FrameTimer.h"

#include <algorithm>

double milliseconds(BenchClock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

double millisecondsSince(BenchClock::time_point start) {
    return milliseconds(BenchClock::now() - start);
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

std::function<void(int frame)> timeDisplayIntervals(std::vector<double>& times) {
    return [&times, previous = BenchClock::now()](int frame) mutable {
        if (frame >= kWarmUpFrames) times.push_back(millisecondsSince(previous));
        previous = BenchClock::now();
    };
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    if (values.size() % 2) return values[middle];
    const double below = *std::max_element(values.begin(), values.begin() + middle);
    return (below + values[middle]) / 2;
}
