#include <gtest/gtest.h>

#include <string>

#include "DemoSession.h"

namespace {

TEST(DemoSession, TheSettingsReadBackAsTheyWereWritten) {
    DemoSettings written;
    written.picture = "/photos/sea shore.jpg";
    written.width = 1280;
    written.height = 720;
    written.fullscreen = true;
    written.fit = ofFitMode::Contain;
    ofSession session;
    session.settings = demoSessionSettings(written);

    DemoSettings read;
    EXPECT_EQ(demoSettingsFromSession(session, "s", read), "");
    EXPECT_EQ(read.picture, written.picture);
    EXPECT_EQ(read.width, 1280);
    EXPECT_EQ(read.height, 720);
    EXPECT_TRUE(read.fullscreen);
    EXPECT_EQ(read.fit, ofFitMode::Contain);
    EXPECT_TRUE(read.resolution.isFullSize());
    EXPECT_EQ(read.framesPerSecond, 0);
}

// The ripples' resolution and the frame cap are written only when they are not the
// defaults, so a default run's session holds the four settings it always has.
TEST(DemoSession, AResolutionAndAFrameCapAreKeptWhenGiven) {
    EXPECT_EQ(demoSessionSettings({}).size(), 4u);
    DemoSettings written;
    written.resolution = ofxWaterResolution::width(320);
    written.framesPerSecond = 30;
    ofSession session;
    session.settings = demoSessionSettings(written);
    DemoSettings read;
    ASSERT_EQ(demoSettingsFromSession(session, "s", read), "");
    EXPECT_EQ(read.resolution.toString(), "320");
    EXPECT_EQ(read.framesPerSecond, 30);
}

// A rain seed is written only when it is not 0, the water's default, and read back whole.
TEST(DemoSession, ARainSeedIsKeptWhenGiven) {
    DemoSettings written;
    written.rainSeed = 4294967295u;
    ofSession session;
    session.settings = demoSessionSettings(written);
    ASSERT_EQ(session.settings.size(), 5u);
    EXPECT_EQ(session.settings.back().first, "rain-seed");
    EXPECT_EQ(session.settings.back().second, "4294967295");
    DemoSettings read;
    ASSERT_EQ(demoSettingsFromSession(session, "s", read), "");
    EXPECT_EQ(read.rainSeed, 4294967295u);
}

struct ForeignCase {
    const char* name;
    const char* setting;
    const char* value;
    const char* error;
};

class ForeignDemoSession : public testing::TestWithParam<ForeignCase> {};

// The settings stand on lines 2 to 5 of the file, in the order written; the one changed
// is the last.
TEST_P(ForeignDemoSession, IsRefusedNamingTheLine) {
    ofSession session;
    session.settings = demoSessionSettings({});
    session.settings.back() = {GetParam().setting, GetParam().value};
    DemoSettings read;
    EXPECT_EQ(demoSettingsFromSession(session, "s", read), GetParam().error);
}

const ForeignCase kForeign[] = {
    {"UnknownSetting", "colour", "red", "s:5: unknown setting \"colour\""},
    {"BadFullscreen", "fullscreen", "maybe", "s:5: setting fullscreen: \"maybe\" is not yes or no"},
    {"BadResolution", "resolution", "2.5",
     "s:5: setting resolution: \"2.5\" is neither a scale in (0, 1] nor a width in pixels above 1"},
    {"BadFit", "fit", "fill", "s:5: setting fit: \"fill\" is not none, contain or cover"},
    {"RainSeedTooLarge", "rain-seed", "4294967296",
     "s:5: setting rain-seed: \"4294967296\" is too large (at most 4294967295)"},
    {"MissingFullscreen", "fit", "none", "s: the session has no setting fullscreen"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ForeignDemoSession, testing::ValuesIn(kForeign),
                         [](const testing::TestParamInfo<ForeignCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
