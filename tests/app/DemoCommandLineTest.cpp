#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DemoCommandLine.h"

namespace {

using Arguments = std::vector<std::string>;

TEST(DemoCommandLine, WithoutArgumentsItIsTheDemoAsAlways) {
    const DemoCommandLine parsed = parseDemoCommandLine({});
    EXPECT_EQ(parsed.error, "");
    EXPECT_FALSE(parsed.help);
    EXPECT_EQ(parsed.settings.picture, "fondo.jpg");
    EXPECT_EQ(parsed.settings.width, 640);
    EXPECT_EQ(parsed.settings.height, 480);
    EXPECT_FALSE(parsed.settings.fullscreen);
    EXPECT_EQ(parsed.settings.fit, ofFitMode::None);
    EXPECT_TRUE(parsed.settings.resolution.isFullSize());
    EXPECT_EQ(parsed.settings.framesPerSecond, 0);
}

TEST(DemoCommandLine, TakesTheRipplesResolutionAndTheFrameRate) {
    const DemoCommandLine parsed = parseDemoCommandLine({"--resolution", "0.5", "--fps", "30"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.settings.resolution.toString(), "0.5");
    EXPECT_EQ(parsed.settings.framesPerSecond, 30);
    const DemoCommandLine wide = parseDemoCommandLine({"--resolution", "320"});
    ASSERT_EQ(wide.error, "");
    int width = 0, height = 0;
    wide.settings.resolution.fieldSize(640, 480, width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
}

TEST(DemoCommandLine, TakesThePictureTheWindowAndTheFit) {
    const DemoCommandLine parsed =
        parseDemoCommandLine({"--fit", "cover", "photos/sea.jpg", "--size", "1280x720"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.settings.picture,
              (std::filesystem::current_path() / "photos/sea.jpg").string());
    EXPECT_EQ(parsed.settings.width, 1280);
    EXPECT_EQ(parsed.settings.height, 720);
    EXPECT_EQ(parsed.settings.fit, ofFitMode::Cover);

    const DemoCommandLine full = parseDemoCommandLine({"/tmp/a.png", "--fullscreen"});
    ASSERT_EQ(full.error, "");
    EXPECT_EQ(full.settings.picture, "/tmp/a.png");
    EXPECT_TRUE(full.settings.fullscreen);
    EXPECT_TRUE(parseDemoCommandLine({"--help"}).help);
}

TEST(DemoCommandLine, TakesTheSoundAndTheMap) {
    const DemoCommandLine parsed =
        parseDemoCommandLine({"--audio", "song.wav", "--map", "stage.json"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.audio, "song.wav");
    EXPECT_EQ(parsed.mapFile, "stage.json");
    EXPECT_EQ(parseDemoCommandLine({}).audio, "");
    EXPECT_EQ(parseDemoCommandLine({"--audio", ""}).error,
              "--audio needs a value that is not empty");
}

struct RefusedCase {
    const char* name;
    Arguments arguments;
    const char* error;
};

class RefusedDemoCommandLine : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedDemoCommandLine, SaysWhatIsWrong) {
    EXPECT_EQ(parseDemoCommandLine(GetParam().arguments).error, GetParam().error);
}

const RefusedCase kRefused[] = {
    {"UnknownOption", {"--colour", "red"}, "unknown option \"--colour\""},
    {"SizeWithoutValue", {"--size"}, "--size needs a value"},
    {"EmptySessionName",
     {"--record-session", ""},
     "--record-session needs a value that is not empty"},
    {"SizeNotWxH", {"--size", "640"}, "--size: \"640\" is not WxH with sides from 1 to 16384"},
    {"SizeZero", {"--size", "0x480"}, "--size: \"0x480\" is not WxH with sides from 1 to 16384"},
    {"SizeTooLarge",
     {"--size", "640x20000"},
     "--size: \"640x20000\" is not WxH with sides from 1 to 16384"},
    {"SizeTrailingText",
     {"--size", "640x480px"},
     "--size: \"640x480px\" is not WxH with sides from 1 to 16384"},
    {"ResolutionAboveOne",
     {"--resolution", "1.5"},
     "--resolution: \"1.5\" is neither a scale in (0, 1] nor a width in pixels above 1"},
    {"FpsZero", {"--fps", "0"}, "--fps: \"0\" is not a whole number of at least 1"},
    {"FpsNotANumber", {"--fps", "30fps"}, "--fps: \"30fps\" is not a whole number of at least 1"},
    {"FitUnknown", {"--fit", "stretch"}, "--fit: \"stretch\" is not none, contain or cover"},
    {"RainSeedNegative",
     {"--rain-seed", "-1"},
     "--rain-seed: \"-1\" is not a whole number of at least 0"},
    {"TwoPictures", {"a.jpg", "b.jpg"}, "one picture only (\"b.jpg\" is a second one)"},
    {"SizeAndFullscreen",
     {"--fullscreen", "--size", "800x600"},
     "--size and --fullscreen exclude each other"},
    {"SessionOverThePicture",
     {"/tmp/photo.jpg", "--record-session", "/tmp/./photo.jpg"},
     "--record-session /tmp/./photo.jpg is the picture; writing it would destroy it"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedDemoCommandLine, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
