/*
 * Checks the timing arithmetic behind frame figures: one median serves both the frames of a run
 * and the rounds of a bench, and two timers feed it. One timer runs each frame's step itself, the
 * other is a callback told of each display. Both let kWarmUpFrames frames pass without recording a
 * time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "BenchResults.h"
#include "FrameTimer.h"

namespace {

TEST(FrameTimer, TheMedianOfAnEvenCountIsTheMeanOfTheMiddleTwo) {
    EXPECT_EQ(median({}), 0);
    EXPECT_EQ(median({7}), 7);
    EXPECT_EQ(median({3, 9, 1}), 3);
    EXPECT_EQ(median({4, 1, 3, 2}), 2.5);
    // Sorted this is 1, 2, 5, 5, 9, 9, so the middle two are equal and their mean is 5.
    EXPECT_EQ(median({5, 5, 1, 9, 9, 2}), 5);
}

TEST(FrameTimer, FramesAndRoundsUseTheSameMedian) {
    const Figures frames = summarise({4, 1, 3, 2});
    EXPECT_EQ(frames.median, 2.5);
    EXPECT_EQ(frames.min, 1);
    EXPECT_EQ(frames.max, 4);

    // A round of one frame has that frame as its median, min and max. The slower round goes in
    // first, so the combined figures cannot lean on the order: (1 + 3) / 2 = 2.
    Figures fast = summarise({1}), slow = summarise({3});
    const Figures rounds = combineRounds({slow, fast});
    EXPECT_TRUE(rounds.measured);
    EXPECT_EQ(rounds.median, 2);
    EXPECT_EQ(rounds.min, 1);
    EXPECT_EQ(rounds.max, 3);
}

TEST(FrameTimer, OnlyTheStepsAfterTheWarmUpAreTimed) {
    int prepared = 0, stepped = 0;
    const std::vector<double> times = timeFrames(
        3, [&] { ++prepared; }, [&] { ++stepped; });
    EXPECT_EQ(times.size(), 3u);
    EXPECT_EQ(prepared, kWarmUpFrames + 3);
    EXPECT_EQ(stepped, kWarmUpFrames + 3);
    for (const double time : times) EXPECT_GE(time, 0);
}

// The warm-up's displays are left out and each frame after it is timed, the first one
// included: from the last warm-up display to its own.
TEST(FrameTimer, EachDisplayAfterTheWarmUpIsTimedFromTheOneBefore) {
    std::vector<double> times;
    const std::function<void(int)> displayed = timeDisplayIntervals(times);
    constexpr int kTimed = 3;
    for (int frame = 0; frame < kWarmUpFrames + kTimed; ++frame) {
        // The pause falls between the last warm-up display and the first timed one, so it has to
        // show up in times[0].
        if (frame == kWarmUpFrames) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        displayed(frame);
    }
    ASSERT_EQ(times.size(), static_cast<size_t>(kTimed));
    EXPECT_GE(times[0], 30);
}

}  // namespace
