#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoSoundControl.h"
#include "HeadlessGL.h"
#include "KelvraParameters.h"
#include "SoundFiles.h"
#include "TemporaryDataFolder.h"
#include "ofxWater.h"

namespace {

constexpr int kRate = 44100;
// The level is the root mean square of the newest 2048 samples: a sine of 20 periods in
// 2048 samples has a mean square of exactly half its amplitude squared over any 2048 of
// them, so the model needs no knowledge of where the window lies.
constexpr double kWholePeriodsFrequency = kRate * 20.0 / 2048;
// Past the first 2048 samples, so the window holds the sound and no silence before it.
constexpr double kSeconds = 0.5;

class DemoSoundControlTest : public testing::Test {
protected:
    // Opens a one-second mono WAV of a sine at `frequency` and `amplitude`, as written.
    void openSine(DemoSoundControl& sound, double frequency, double amplitude) {
        const std::string path = data.path() + "/sine.wav";
        ASSERT_TRUE(soundFiles::writeWav(
            path, soundFiles::sine(frequency, amplitude, kRate, 1, kRate), 1, kRate));
        std::string reason;
        ASSERT_TRUE(sound.open(path, reason)) << reason;
    }

    // The value a change gives the parameter, or nothing when no change names it.
    static const KelvraControlChange* changeOf(const std::vector<KelvraControlChange>& changes,
                                               const std::string& parameter) {
        for (const KelvraControlChange& change : changes)
            if (change.parameter == parameter) return &change;
        return nullptr;
    }

    const TemporaryDataFolder data{"demo-sound"};
    // The water builds its programs as it is made, so the GL context comes first.
    ofAppHeadlessWindow& window = headlessWindow();
    ofxWater water;
};

struct LevelCase {
    double amplitude;
    float minimum, maximum;
};

class SoundLevelToRain : public DemoSoundControlTest,
                         public testing::WithParamInterface<LevelCase> {};

// The map's level mapping drives the rain rate: the level, amplitude / sqrt(2), scaled into
// the map's range. The 16-bit samples differ from the sine by at most 1/65536, which moves
// the level by as little and the rate by at most (max - min) times that; 1e-4 holds it.
TEST_P(SoundLevelToRain, AsTheMapSays) {
    const LevelCase& level = GetParam();
    KelvraControlMap map;
    std::string reason;
    ASSERT_TRUE(map.fromJsonText(R"({"controls": [{"sound": "level", "parameter": "rainRate",
        "min": )" + std::to_string(level.minimum) +
                                     R"(, "max": )" + std::to_string(level.maximum) + "}]}",
                                 "map", reason))
        << reason;
    DemoSoundControl sound;
    sound.setMap(map);
    openSine(sound, kWholePeriodsFrequency, level.amplitude);
    std::vector<KelvraControlChange> changes;
    sound.update(kSeconds, water.parameters(), changes);
    const KelvraControlChange* rain = changeOf(changes, "rainRate");
    ASSERT_NE(rain, nullptr);
    ASSERT_EQ(rain->values.size(), 1u);
    const double model =
        level.minimum + (level.maximum - level.minimum) * level.amplitude / std::sqrt(2.0);
    EXPECT_NEAR(rain->values[0], model, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundLevelToRain,
                         testing::Values(LevelCase{0.25, 0.f, 4.f}, LevelCase{0.7, 0.f, 4.f},
                                         LevelCase{0.5, 1.f, 9.f}));

struct BandCase {
    const char* name;
    double frequency;
    bool widensDrops;       // the bass band moves brushRadius above its 5
    bool strengthensDrops;  // the treble band moves brushGrey above its 125
};

class DefaultSoundMap : public DemoSoundControlTest,
                        public testing::WithParamInterface<BandCase> {};

// Without a map the level rains, the bass widens the drops and the treble strengthens
// them; a band the sine is far from stays at its silent end, which is the water's default,
// so it makes no change at all (a Blackman window leaks less than -100 dB that far).
TEST_P(DefaultSoundMap, MovesTheBandsTheSoundIsIn) {
    const BandCase& band = GetParam();
    DemoSoundControl sound;
    openSine(sound, band.frequency, 0.5);
    std::vector<KelvraControlChange> changes;
    sound.update(kSeconds, water.parameters(), changes);
    const KelvraControlChange* rain = changeOf(changes, "rainRate");
    ASSERT_NE(rain, nullptr);
    EXPECT_NEAR(rain->values[0], 4.0 * 0.5 / std::sqrt(2.0), 0.02);
    const KelvraControlChange* radius = changeOf(changes, "brushRadius");
    const KelvraControlChange* grey = changeOf(changes, "brushGrey");
    EXPECT_EQ(radius != nullptr, band.widensDrops);
    EXPECT_EQ(grey != nullptr, band.strengthensDrops);
    if (radius != nullptr) {
        EXPECT_GT(radius->values[0], 5.f);
    }
    if (grey != nullptr) {
        EXPECT_GT(grey->values[0], 125.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultSoundMap,
                         testing::Values(BandCase{"Bass", 100.0, true, false},
                                         BandCase{"Treble", 10000.0, false, true}),
                         [](const testing::TestParamInfo<BandCase>& info) {
                             return std::string(info.param.name);
                         });

// Silence leaves every mapped parameter at its default, so it changes nothing and a session
// records nothing for it.
TEST_F(DemoSoundControlTest, SilenceChangesNothing) {
    DemoSoundControl sound;
    openSine(sound, kWholePeriodsFrequency, 0.0);
    std::vector<KelvraControlChange> changes;
    sound.update(kSeconds, water.parameters(), changes);
    EXPECT_TRUE(changes.empty());
}

// A file is taken as typed, relative to the working folder (not the data folder); a device
// by its name.
TEST(DemoSoundName, AFileFromTheWorkingFolderADeviceByItsName) {
    EXPECT_EQ(DemoSoundControl::nameFromCommandLine("song.wav"),
              (std::filesystem::current_path() / "song.wav").string());
    EXPECT_EQ(DemoSoundControl::nameFromCommandLine("/music/song.wav"), "/music/song.wav");
    EXPECT_EQ(DemoSoundControl::nameFromCommandLine("pulse:default"), "pulse:default");
}

TEST_F(DemoSoundControlTest, ASoundThatCannotBeReadSaysWhy) {
    DemoSoundControl sound;
    std::string reason;
    EXPECT_FALSE(sound.open(data.path() + "/missing.wav", reason));
    EXPECT_NE(reason.find("missing.wav"), std::string::npos) << reason;
}

}  // namespace
