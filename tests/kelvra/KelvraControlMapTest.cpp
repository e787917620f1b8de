#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelvraControlMap.h"
#include "KelvraParameters.h"
#include "TemporaryDataFolder.h"

namespace {

using Type = KelvraParameterType;
using Kind = KelvraMidiMessage::Kind;

KelvraParameter ranged(const std::string& name, Type type, float low, float high) {
    KelvraParameter parameter;
    parameter.name = name;
    parameter.type = type;
    parameter.given = true;
    parameter.hasRange = true;
    parameter.minimum.fill(low);
    parameter.maximum.fill(high);
    return parameter;
}

KelvraParameters table() {
    KelvraParameters parameters;
    parameters.add(ranged("damping", Type::Float, 0, 1));
    parameters.add(ranged("brushGrey", Type::Int, 0, 255));
    KelvraParameter mode = ranged("mode", Type::Long, 0, 4);
    mode.values = {0, 1, 4};
    parameters.add(mode);
    KelvraParameter flash;
    flash.name = "flash";
    flash.type = Type::Event;
    flash.given = true;
    parameters.add(flash);
    return parameters;
}

std::vector<unsigned char> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

KelvraControlMap mapFrom(const std::string& json) {
    TemporaryDataFolder folder("control-map");
    KelvraControlMap map;
    std::string reason;
    EXPECT_TRUE(map.read(folder.write("map.json", bytesOf(json)), reason)) << reason;
    return map;
}

std::vector<KelvraControlChange> changesFor(KelvraControlMap& map, Kind kind, int channel,
                                            int number, int value) {
    std::vector<KelvraControlChange> changes;
    map.changesFor({kind, channel, number, value}, table(), changes);
    return changes;
}

TEST(KelvraControlMapTest, AControlChangeIsScaledIntoItsRangeAndKeptInsideTheParameters) {
    KelvraControlMap map = mapFrom(R"({"controls": [
        {"cc": 7, "parameter": "damping", "min": 0.9, "max": 1.5},
        {"cc": 8, "channel": 2, "parameter": "brushGrey"},
        {"cc": 9, "parameter": "mode"}]})");
    struct Case {
        int channel, number, value;
        const char* parameter;
        float expected;
    } cases[] = {
        {1, 7, 0, "damping", 0.9f},                       // the bottom of the mapping's range
        {1, 7, 127, "damping", 1.f},                      // 1.5 kept inside damping's 0 to 1
        {5, 7, 20, "damping", 0.9f + 0.6f * 20 / 127.f},  // any channel
        {2, 8, 127, "brushGrey", 255},                    // the parameter's own range
        {2, 8, 64, "brushGrey", 129},                     // 64/127 of 255 = 128.5, made whole
        {1, 9, 80, "mode", 4},                            // 80/127 of 4 = 2.52, nearest choice 4
    };
    for (const Case& each : cases) {
        const auto changes =
            changesFor(map, Kind::ControlChange, each.channel, each.number, each.value);
        ASSERT_EQ(changes.size(), 1u) << each.number << " " << each.value;
        EXPECT_EQ(changes[0].parameter, each.parameter);
        EXPECT_NEAR(changes[0].values[0], each.expected, 1e-5f) << each.number << " " << each.value;
    }
    EXPECT_TRUE(changesFor(map, Kind::ControlChange, 1, 8, 64).empty()) << "channel 2 only";
    EXPECT_TRUE(changesFor(map, Kind::ControlChange, 1, 10, 64).empty()) << "not mapped";
}

TEST(KelvraControlMapTest, ANoteFiresAnEventOnItsPressAndHoldsAValueWhileDown) {
    KelvraControlMap map = mapFrom(R"({"controls": [
        {"note": 60, "parameter": "flash"}, {"note": 61, "parameter": "damping"}]})");
    auto press = changesFor(map, Kind::NoteOn, 1, 60, 30);
    ASSERT_EQ(press.size(), 1u);
    EXPECT_EQ(press[0].values[0], 1.f);
    EXPECT_TRUE(changesFor(map, Kind::NoteOff, 1, 60, 0).empty());
    EXPECT_EQ(changesFor(map, Kind::NoteOn, 1, 61, 10).at(0).values[0], 1.f);
    EXPECT_EQ(changesFor(map, Kind::NoteOff, 1, 61, 0).at(0).values[0], 0.f);
}

// A note can recall a preset instead of moving a parameter; its release recalls nothing, and
// the map still says it takes the note, so the demo drops no water for it.
TEST(KelvraControlMapTest, ANoteNamingAPresetRecallsItOnItsPressAlone) {
    KelvraControlMap map = mapFrom(R"({"controls": [{"note": 36, "channel": 10, "preset": 4}]})");
    EXPECT_EQ(map.presetFor({Kind::NoteOn, 10, 36, 1}), 4);
    EXPECT_EQ(map.presetFor({Kind::NoteOff, 10, 36, 0}), 0);
    EXPECT_EQ(map.presetFor({Kind::NoteOn, 9, 36, 100}), 0) << "channel 10 only";
    EXPECT_TRUE(map.takes({Kind::NoteOn, 10, 36, 1}));
    EXPECT_FALSE(map.takes({Kind::NoteOn, 10, 37, 1}));
    EXPECT_TRUE(changesFor(map, Kind::NoteOn, 10, 36, 100).empty()) << "no parameter moves";

    KelvraControlMap again;
    std::string reason;
    ASSERT_TRUE(again.fromJsonText(map.toJsonText(), "kept", reason)) << reason;
    EXPECT_EQ(again.presetFor({Kind::NoteOn, 10, 36, 1}), 4) << map.toJsonText();
}

TEST(KelvraControlMapTest, LearningMapsTheNextControlChangeToTheChosenParameter) {
    KelvraControlMap map;
    map.learn("damping");
    std::vector<KelvraControlChange> changes;
    std::string learned;
    map.changesFor({Kind::NoteOn, 1, 40, 100}, table(), changes, &learned);
    EXPECT_TRUE(learned.empty()) << "a note does not end learning";
    map.changesFor({Kind::ControlChange, 3, 21, 127}, table(), changes, &learned);
    EXPECT_EQ(learned, "damping");
    EXPECT_FALSE(map.isLearning());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].values[0], 1.f);
    ASSERT_EQ(map.mappings().size(), 1u);
    EXPECT_EQ(map.mappings()[0].channel, 3);
    EXPECT_EQ(map.mappings()[0].number, 21);
}

TEST(KelvraControlMapTest, TheSoundsLevelAndBandsMoveTheirParameters) {
    KelvraControlMap map = mapFrom(R"({"controls": [
        {"sound": "level", "parameter": "damping", "min": 0.5, "max": 1},
        {"sound": "band", "band": 2, "parameter": "brushGrey"}]})");
    EXPECT_TRUE(map.readsSound());
    EXPECT_EQ(map.soundBandCount(), 3);
    std::vector<KelvraControlChange> changes;
    map.changesForSound(0.5f, {0.f, 0.f, 1.f}, table(), changes);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FLOAT_EQ(changes[0].values[0], 0.75f);
    EXPECT_FLOAT_EQ(changes[1].values[0], 255.f);
}

TEST(KelvraControlMapTest, AFileThatDoesNotFitIsRefusedInOneLineNamingWhere) {
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"controls": [{"cc": 200, "parameter": "damping"}]})",
         "controls[0].cc must be a whole number from 0 to 127"},
        {R"({"controls": [{"cc": 1, "parameter": "damping"}, {"note": "C4", "parameter": "x"}]})",
         "controls[1].note must be a number"},
        {R"({"controls": [{"cc": 1}]})", "controls[0].parameter must be a name"},
        {R"({"controls": [{"note": 1, "preset": 10}]})",
         "controls[0].preset must be a note's preset from 1 to 9, in place of a parameter"},
        {R"({"controls": [{"cc": 1, "preset": 2}]})",
         "controls[0].preset must be a note's preset from 1 to 9, in place of a parameter"},
        {R"({"controls": [{"parameter": "damping"}]})", "controls[0].cc must be given"},
        {R"({"controls": [{"sound": "treble", "parameter": "damping"}]})",
         "controls[0].sound must be \"level\" or \"band\""},
        {R"({"controls": {"cc": 1}})", "controls must be a list"},
        {R"([1, 2])", "not a JSON object"},
    };
    TemporaryDataFolder folder("control-map-refusals");
    for (const Case& each : cases) {
        KelvraControlMap map;
        std::string reason;
        const std::string path = folder.write("map.json", bytesOf(each.json));
        EXPECT_FALSE(map.read(path, reason)) << each.json;
        EXPECT_EQ(reason.rfind(path + ": ", 0), 0u) << reason;
        EXPECT_NE(reason.find(each.reason), std::string::npos) << reason;
    }
}

TEST(KelvraControlMapTest, AWrittenMapReadsBackTheSame) {
    TemporaryDataFolder folder("control-map-write");
    KelvraControlMap map;
    map.add({KelvraControlMapping::Source::ControlChange, 2, 7, "damping", true, 0.5f, 0.75f});
    map.add({KelvraControlMapping::Source::SoundBand, 0, 3, "brushGrey", false, 0, 1});
    std::string reason;
    const std::string path = folder.path() + "/written.json";
    ASSERT_TRUE(map.write(path, reason)) << reason;
    KelvraControlMap back;
    ASSERT_TRUE(back.read(path, reason)) << reason;
    EXPECT_EQ(back.toJsonText(), map.toJsonText());
}

}  // namespace
