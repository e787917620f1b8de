#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelvraParameters.h"
#include "TestParameters.h"

namespace {

using Type = KelvraParameterType;

KelvraParameters exampleTable() {
    KelvraParameters table;
    KelvraParameter speed = declaredParameter("speed", Type::Float, 1);
    speed.defaultValue[0] = 0.5f;
    speed.hasRange = true;
    speed.minimum[0] = 0;
    speed.maximum[0] = 2;
    table.add(speed);
    KelvraParameter mode = declaredParameter("mode", Type::Long, 1);
    mode.values = {0, 1, 4};
    mode.labels = {"soft", "hard", "wild"};
    table.add(mode);
    table.add(declaredParameter("tint", Type::Color, 4));
    table.add(declaredParameter("flash", Type::Event, 1));
    table.add(declaredParameter("on", Type::Bool, 1));
    return table;
}

struct Refusal {
    const char* name;
    std::vector<float> values;
    const char* reason;
};

TEST(KelvraParametersTest, ValuesThatDoNotFitTheTypeAreRefusedWithOneLineNamingTheParameter) {
    const std::vector<Refusal> refusals = {
        {"speed", {3}, "speed is a float: 3 is outside its range 0 to 2"},
        {"speed", {1, 1}, "speed is a float: expected one number"},
        {"mode", {2}, "mode is a long: expected one of 0, 1 or 4"},
        {"mode", {1.5f}, "mode is a long: expected one of 0, 1 or 4"},
        {"tint", {1, 0}, "tint is a color: expected 3 or 4 numbers"},
        {"on", {2}, "on is a bool: expected 0 or 1"},
        {"missing", {1}, "the program uses no uniform or parameter missing"},
    };
    KelvraParameters table = exampleTable();
    for (const Refusal& refusal : refusals) {
        std::string reason;
        EXPECT_FALSE(table.set(refusal.name, refusal.values, reason)) << refusal.name;
        EXPECT_EQ(reason, refusal.reason);
    }
    EXPECT_EQ(table.changeCount(), 0u);
    EXPECT_EQ(table.find("speed")->value[0], 0.5f) << "a refused value leaves the default";
}

TEST(KelvraParametersTest, SetsCountTheirChangesAndAColourOfThreeIsOpaqueAndAnEventLastsOneFrame) {
    KelvraParameters table = exampleTable();
    std::string reason;
    EXPECT_TRUE(table.set("tint", {0.25f, 0.5f, 0.75f}, reason)) << reason;
    EXPECT_TRUE(table.set("mode", {4}, reason)) << reason;
    EXPECT_TRUE(table.set("flash", {1}, reason)) << reason;
    EXPECT_EQ(table.changeCount(), 3u);
    EXPECT_EQ(table.find("mode")->changeCount, 1u);
    const KelvraParameter& tint = *table.find("tint");
    EXPECT_EQ(tint.value[2], 0.75f);
    EXPECT_EQ(tint.value[3], 1.0f);
    EXPECT_EQ(table.find("flash")->value[0], 1.0f);
    table.endFrame();
    EXPECT_EQ(table.find("flash")->value[0], 0.0f);
    EXPECT_EQ(table.find("mode")->value[0], 4.0f);
}

}  // namespace
