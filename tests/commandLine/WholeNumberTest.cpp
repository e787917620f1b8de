#include <gtest/gtest.h>

#include <string>

#include "WholeNumber.h"

namespace {

struct NumberCase {
    const char* text;
    long long least, largest;
    WholeNumberReading reading;
    long long value;  // when whole
};

class WholeNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumberTest, ReadsTheWholeTextInItsRange) {
    const NumberCase& c = GetParam();
    long long value = -12345;
    EXPECT_EQ(readWholeNumber(c.text, c.least, c.largest, value), c.reading) << c.text;
    EXPECT_EQ(value, c.reading == WholeNumberReading::whole ? c.value : -12345) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeNumberTest,
    testing::Values(NumberCase{"7", 1, 10, WholeNumberReading::whole, 7},
                    NumberCase{"007", 1, 10, WholeNumberReading::whole, 7},
                    NumberCase{"10", 1, 10, WholeNumberReading::whole, 10},
                    NumberCase{"-0", 0, 10, WholeNumberReading::whole, 0},
                    NumberCase{"-3", -5, 10, WholeNumberReading::whole, -3},
                    NumberCase{"11", 1, 10, WholeNumberReading::tooLarge, 0},
                    NumberCase{"99999999999999999999", 1, 10, WholeNumberReading::tooLarge, 0},
                    NumberCase{"-99999999999999999999", -5, 10, WholeNumberReading::notWhole, 0},
                    NumberCase{"0", 1, 10, WholeNumberReading::notWhole, 0},
                    NumberCase{"", 1, 10, WholeNumberReading::notWhole, 0},
                    NumberCase{"+5", 1, 10, WholeNumberReading::notWhole, 0},
                    NumberCase{" 5", 1, 10, WholeNumberReading::notWhole, 0},
                    NumberCase{"5x", 1, 10, WholeNumberReading::notWhole, 0},
                    NumberCase{"1.5", 1, 10, WholeNumberReading::notWhole, 0}));

TEST(WholeNumber, ReasonsNameTheRange) {
    EXPECT_EQ(wholeNumberReason(WholeNumberReading::tooLarge, 1, 100000),
              "is too large (at most 100000)");
    EXPECT_EQ(wholeNumberReason(WholeNumberReading::notWhole, 0, 9),
              "is not a whole number of at least 0");
    int value = 5;
    EXPECT_EQ(parseWholeNumber("2147483648", 1, value), "is too large (at most 2147483647)");
    EXPECT_EQ(parseWholeNumber("-1", 0, value), "is not a whole number of at least 0");
    EXPECT_EQ(value, 5);
    EXPECT_EQ(parseWholeNumber("2147483647", 1, value), "");
    EXPECT_EQ(value, 2147483647);
}

}  // namespace
