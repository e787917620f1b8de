#include <gtest/gtest.h>

#include <vector>

#include "detail/ofFramePacer.h"

namespace {

struct PacingCase {
    const char* label;
    double framesPerSecond;
    // Seconds each frame's own work takes.
    double work;
    // When the frames after the first start, counted from the first one.
    std::vector<double> starts;
};

void PrintTo(const PacingCase& c, std::ostream* out) {
    *out << c.label;
}

class FramePacerTest : public testing::TestWithParam<PacingCase> {};

// A loop on a clock that its own waits move: each frame waits as the pacer says, starts,
// and works.
TEST_P(FramePacerTest, FramesStartAPeriodApartUnlessTheWorkTakesLonger) {
    const PacingCase& c = GetParam();
    kitDetail::FramePacer pacer;
    pacer.setFrameRate(c.framesPerSecond);
    double now = 1000;
    const double first = now;
    std::vector<double> starts;
    for (size_t frame = 0; frame <= c.starts.size(); ++frame) {
        now += pacer.waitBeforeFrame(now);
        if (frame > 0) starts.push_back(now - first);
        now += c.work;
    }
    ASSERT_EQ(starts.size(), c.starts.size());
    // The times are sums of a few doubles near 1000 s: exact to well under a nanosecond.
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], c.starts[i], 1e-9) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePacerTest,
    testing::Values(PacingCase{"AsFastAsPossible", 0, 0.01, {0.01, 0.02, 0.03}},
                    PacingCase{"TwentyFivePerSecond", 25, 0.01, {0.04, 0.08, 0.12}},
                    PacingCase{"WorkOfAWholePeriod", 25, 0.04, {0.04, 0.08, 0.12}},
                    // Late frames start when the work is done, and none hurries after.
                    PacingCase{"WorkLongerThanAPeriod", 25, 0.05, {0.05, 0.10, 0.15}}),
    [](const testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.label); });

TEST(FramePacer, AFrameLateOnceDoesNotMakeTheNextOnesHurry) {
    kitDetail::FramePacer pacer;
    pacer.setFrameRate(10);
    EXPECT_EQ(pacer.waitBeforeFrame(5.0), 0);
    // Half a period past its booked start: it starts at once, the next a period later.
    EXPECT_EQ(pacer.waitBeforeFrame(5.15), 0);
    EXPECT_NEAR(pacer.waitBeforeFrame(5.2), 0.05, 1e-12);
}

TEST(FramePacer, ARateOfZeroNeverWaits) {
    kitDetail::FramePacer pacer;
    pacer.setFrameRate(30);
    pacer.setFrameRate(0);
    EXPECT_EQ(pacer.waitBeforeFrame(0), 0);
    EXPECT_EQ(pacer.waitBeforeFrame(0), 0);
    EXPECT_EQ(pacer.frameRate(), 0);
}

}  // namespace
