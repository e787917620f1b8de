#include <gtest/gtest.h>

#include "DecimalNumber.h"

namespace {

struct DecimalCase {
    const char* text;
    bool taken;
    float value;  // when taken
};

class DecimalNumberTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalNumberTest, TakesOnlyAFiniteDecimalNumberWrittenWhole) {
    const DecimalCase& c = GetParam();
    float value = -123.f;
    EXPECT_EQ(readDecimal(c.text, value), c.taken) << c.text;
    EXPECT_FLOAT_EQ(value, c.taken ? c.value : -123.f) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalNumberTest,
    testing::Values(DecimalCase{"0.5", true, 0.5f}, DecimalCase{".5", true, 0.5f},
                    DecimalCase{"5.", true, 5.f}, DecimalCase{"-2", true, -2.f},
                    DecimalCase{"+0.25", true, 0.25f}, DecimalCase{"1e-3", true, 1e-3f},
                    DecimalCase{"2.5E2", true, 250.f}, DecimalCase{"", false, 0},
                    DecimalCase{".", false, 0}, DecimalCase{"-", false, 0},
                    DecimalCase{"1e", false, 0}, DecimalCase{"1e+", false, 0},
                    DecimalCase{" 1", false, 0}, DecimalCase{"1 ", false, 0},
                    DecimalCase{"1,5", false, 0}, DecimalCase{"0x10", false, 0},
                    DecimalCase{"inf", false, 0}, DecimalCase{"nan", false, 0},
                    DecimalCase{"1e39", false, 0}, DecimalCase{"abc", false, 0}));

}  // namespace
