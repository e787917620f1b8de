#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelvraParameters.h"
#include "KelvraPresets.h"
#include "TemporaryDataFolder.h"
#include "TestParameters.h"

namespace {

using Type = KelvraParameterType;

KelvraParameters showTable() {
    KelvraParameters table;
    table.add(declaredParameter("damping", Type::Float, 1));
    table.add(declaredParameter("tint", Type::Color, 4));
    table.add(declaredParameter("flash", Type::Event, 1));
    return table;
}

TEST(KelvraPresetsTest, ASavedPresetRecallsTheTableAndTheMapFromTheFile) {
    TemporaryDataFolder folder("presets");
    const std::string path = folder.path() + "/show.presets.json";
    KelvraParameters table = showTable();
    std::string reason;
    ASSERT_TRUE(table.set("damping", {0.25f}, reason)) << reason;
    ASSERT_TRUE(table.set("tint", {1, 0.5f, 0, 1}, reason)) << reason;
    ASSERT_TRUE(table.set("flash", {1}, reason)) << reason;
    KelvraControlMap map;
    map.add({KelvraControlMapping::Source::ControlChange, 0, 7, "damping", false, 0, 1});

    KelvraPresets saving;
    ASSERT_TRUE(saving.read(path, reason)) << "a missing bank is an empty one: " << reason;
    EXPECT_FALSE(saving.has(3));
    ASSERT_TRUE(saving.save(3, table, map, reason)) << reason;

    KelvraPresets bank;
    ASSERT_TRUE(bank.read(path, reason)) << reason;
    EXPECT_TRUE(bank.has(3));
    EXPECT_FALSE(bank.has(4));
    std::vector<KelvraControlChange> changes;
    KelvraControlMap recalled;
    std::vector<std::string> missing;
    ASSERT_TRUE(bank.recall(3, showTable(), changes, recalled, missing));
    EXPECT_TRUE(missing.empty());
    ASSERT_EQ(changes.size(), 2u) << "the event is a moment, not a state";
    EXPECT_EQ(changes[0].parameter, "damping");
    EXPECT_EQ(changes[0].values, std::vector<float>{0.25f});
    EXPECT_EQ(changes[1].parameter, "tint");
    EXPECT_EQ(changes[1].values, (std::vector<float>{1, 0.5f, 0, 1}));
    EXPECT_EQ(recalled.toJsonText(), map.toJsonText());
    EXPECT_FALSE(bank.recall(4, showTable(), changes, recalled, missing));
}

TEST(KelvraPresetsTest, ParametersTheProgramNoLongerHasAreNamedOnceAndLeftOut) {
    TemporaryDataFolder folder("presets-missing");
    const std::vector<unsigned char> text = [] {
        const std::string json = R"({"presets": {"1": {"parameters": {"damping": [0.5],
            "gain": [2], "tint": [1, 1, 1, 1]}, "controls": []}}})";
        return std::vector<unsigned char>(json.begin(), json.end());
    }();
    KelvraPresets bank;
    std::string reason;
    ASSERT_TRUE(bank.read(folder.write("p.json", text), reason)) << reason;
    KelvraParameters table;
    table.add(declaredParameter("damping", Type::Float, 1));
    std::vector<KelvraControlChange> changes;
    KelvraControlMap map;
    std::vector<std::string> missing;
    ASSERT_TRUE(bank.recall(1, table, changes, map, missing));
    EXPECT_EQ(missing, (std::vector<std::string>{"gain", "tint"}));
    ASSERT_EQ(changes.size(), 1u);
    ASSERT_TRUE(bank.recall(1, table, changes, map, missing));
    EXPECT_TRUE(missing.empty()) << "said once";
}

// A preset written by hand with its values alone keeps the performance's map: recalling it
// emptied the map, so the controller's knobs and preset notes stopped doing anything.
TEST(KelvraPresetsTest, APresetWithoutControlsLeavesTheMapAsItIs) {
    TemporaryDataFolder folder("presets-no-controls");
    const std::string json = R"({"presets": {"1": {"parameters": {"damping": [0.5]}},
        "2": {"parameters": {}, "controls": []}}})";
    KelvraPresets bank;
    std::string reason;
    ASSERT_TRUE(bank.read(folder.write("p.json", {json.begin(), json.end()}), reason)) << reason;
    KelvraControlMap map;
    map.add({KelvraControlMapping::Source::ControlChange, 0, 7, "damping", false, 0, 1});
    std::vector<KelvraControlChange> changes;
    std::vector<std::string> missing;
    ASSERT_TRUE(bank.recall(1, showTable(), changes, map, missing));
    EXPECT_EQ(map.mappings().size(), 1u) << map.toJsonText();
    ASSERT_TRUE(bank.save(3, showTable(), map, reason)) << reason;
    ASSERT_TRUE(bank.read(bank.path(), reason)) << reason;
    ASSERT_TRUE(bank.recall(1, showTable(), changes, map, missing));
    EXPECT_EQ(map.mappings().size(), 1u) << "written back without controls still";
    ASSERT_TRUE(bank.recall(2, showTable(), changes, map, missing));
    EXPECT_TRUE(map.mappings().empty()) << "an empty list of controls is an empty map";
}

TEST(KelvraPresetsTest, ABankThatDoesNotFitIsRefusedInOneLine) {
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"presets": {"12": {"parameters": {}}}})", "presets.12 is not a slot from 1 to 9"},
        {R"({"presets": {"2": {"parameters": {"damping": "loud"}}}})",
         "presets.2.parameters.damping must be"},
        {R"({"presets": {"2": {"parameters": {}, "controls": [{"cc": -1, "parameter": "a"}]}}})",
         "controls[0].cc must be a whole number from 0 to 127"},
    };
    TemporaryDataFolder folder("presets-refusals");
    for (const Case& each : cases) {
        KelvraPresets bank;
        std::string reason;
        const std::string json = each.json;
        EXPECT_FALSE(bank.read(folder.write("p.json", {json.begin(), json.end()}), reason)) << json;
        EXPECT_NE(reason.find(each.reason), std::string::npos) << reason;
    }
}

}  // namespace
