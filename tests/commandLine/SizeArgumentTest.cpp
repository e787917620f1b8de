#include <gtest/gtest.h>

#include <string>

#include "SizeArgument.h"

namespace {

struct SizeCase {
    const char* text;
    int largestSide;
    LeadingZeros zeros;
    bool taken;
    int width, height;  // when taken
};

class SizeArgumentTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeArgumentTest, TakesTwoSidesAroundTheFirstX) {
    const SizeCase& c = GetParam();
    int width = -1, height = -1;
    EXPECT_EQ(readSize(c.text, width, height, c.largestSide, c.zeros), c.taken) << c.text;
    EXPECT_EQ(width, c.taken ? c.width : -1) << c.text;
    EXPECT_EQ(height, c.taken ? c.height : -1) << c.text;
}

constexpr LeadingZeros kAllowed = LeadingZeros::allowed;
constexpr LeadingZeros kRefused = LeadingZeros::refused;

INSTANTIATE_TEST_SUITE_P(Cases, SizeArgumentTest,
                         testing::Values(SizeCase{"640x480", 16384, kAllowed, true, 640, 480},
                                         SizeCase{"16384x1", 16384, kAllowed, true, 16384, 1},
                                         SizeCase{"0640x480", 16384, kAllowed, true, 640, 480},
                                         SizeCase{"0640x480", 16384, kRefused, false, 0, 0},
                                         SizeCase{"640x0480", 16384, kRefused, false, 0, 0},
                                         SizeCase{"16385x8", 16384, kAllowed, false, 0, 0},
                                         SizeCase{"16385x8", 1 << 30, kAllowed, true, 16385, 8},
                                         SizeCase{"0x480", 16384, kAllowed, false, 0, 0},
                                         SizeCase{"640", 16384, kAllowed, false, 0, 0},
                                         SizeCase{"640x", 16384, kAllowed, false, 0, 0},
                                         SizeCase{"640x480x2", 16384, kAllowed, false, 0, 0},
                                         SizeCase{"640X480", 16384, kAllowed, false, 0, 0},
                                         SizeCase{"-640x480", 16384, kAllowed, false, 0, 0}));

TEST(SizeArgument, WindowsAreBoundByTheLargestTexture) {
    int width = 0, height = 0;
    EXPECT_TRUE(readSize("16384x16384", width, height));
    EXPECT_FALSE(readSize("16384x16385", width, height));
    EXPECT_EQ(kLargestWindowSide, 16384);
}

}  // namespace
