#include <gtest/gtest.h>

#include <string>

#include "PointerScript.h"

namespace {

// Keyframes (10,10)@2 pressing, (30,10)@4, (50,10)@6 releasing, (60,10)@8: the button is
// held from frame 2 up to, not including, frame 6; positions follow the straight lines.
struct HeldCase {
    int frame;
    PointerPosition expected;
};

void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << "frame " << c.frame;
}

class PointerScriptButton : public testing::TestWithParam<HeldCase> {};

TEST_P(PointerScriptButton, IsHeldFromThePressToTheRelease) {
    PointerScript script;
    ASSERT_EQ(script.parse("10,10@2+down;30,10@4;50,10@6+up;60,10@8"), "");
    EXPECT_EQ(script.at(GetParam().frame), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PointerScriptButton,
                         testing::Values(HeldCase{0, {0, 0, false}},  // the kit's first frame
                                         HeldCase{1, {10, 10, false}},
                                         HeldCase{2, {10, 10, true}},  // the press
                                         HeldCase{3, {20, 10, true}}, HeldCase{5, {40, 10, true}},
                                         HeldCase{6, {50, 10, false}},  // the release
                                         HeldCase{7, {55, 10, false}},
                                         HeldCase{100, {60, 10, false}}));

TEST(PointerScriptButton, AScriptEndingHeldStaysHeld) {
    PointerScript script;
    ASSERT_EQ(script.parse("5,5@1+down;9,9@3"), "");
    EXPECT_EQ(script.at(1), (PointerPosition{5, 5, true}));
    EXPECT_EQ(script.at(50), (PointerPosition{9, 9, true}));
}

struct BadScript {
    const char* text;
    const char* said;
};

class PointerScriptButtonRefused : public testing::TestWithParam<BadScript> {};

TEST_P(PointerScriptButtonRefused, SaysWhy) {
    PointerScript script;
    const std::string error = script.parse(GetParam().text);
    EXPECT_NE(error.find(GetParam().said), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerScriptButtonRefused,
    testing::Values(BadScript{"1,1@1+down;2,2@2+down",
                              "2,2@2+down presses the button while it is held"},
                    BadScript{"1,1@1+up", "1,1@1+up releases the button while it is up"},
                    BadScript{"1,1@1+down;2,2@2+up;3,3@3+up", "releases the button while it is up"},
                    // Other words after the frame are no keyframe, as before.
                    BadScript{"1,1@1+left", "\"1,1@1+left\" is not x,y@frame"},
                    BadScript{"1,1+down@1", "is not x,y@frame"}));

}  // namespace
