/*
 * Checks how the recorder's and the bench's command lines become options, and how the pointer and
 * key scripts inside them answer for a given frame. Both parsers return the options together with
 * an error text that is empty on success, so tests of accepted lines look at the error before the
 * fields. Refused lines are tables of BadCommandLine, a type shared by both parsers' suites. The
 * script tests call PointerScript and KeyScript directly, without a command line around them.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "BenchOptions.h"
#include "RenderOptions.h"

namespace {

RenderOptionsResult parse(const std::vector<std::string>& arguments) {
    return parseRenderOptions(arguments);
}

TEST(RenderOptions, DefaultsWithoutArguments) {
    const RenderOptionsResult result = parse({});
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.options.frames, 120);
    EXPECT_TRUE(result.options.pointer.empty());
    EXPECT_TRUE(result.options.keys.empty());
    EXPECT_FALSE(result.options.allowMissingPicture);
    EXPECT_EQ(result.options.every, 0);
    EXPECT_FALSE(result.options.help);
}

// The line has to be valid as a whole, not just option by option: --every comes with --frames-dir
// because either alone is refused, and the outputs have different names because two options may
// not write one file. The pointer text ends in a semicolon, which adds no third keyframe, and the
// second --key adds a hold instead of replacing the first.
TEST(RenderOptions, EveryOptionLandsInItsField) {
    const RenderOptionsResult result =
        parse({"--frames", "30",    "--data",       "/d",  "--pointer",     "10,20@1;-5,7@9;",
               "--key",    "3-4",   "--key",        "8-8", "--out",         "o.png",
               "--every",  "5",     "--frames-dir", "fr",  "--bounce",      "b.pfm",
               "--gif",    "g.gif", "--gif-scale",  "2",   "--gif-every",   "3",
               "--video",  "v.mp4", "--crf",        "18",  "--video-scale", "4"});
    ASSERT_EQ(result.error, "");
    const RenderOptions& o = result.options;
    EXPECT_EQ(o.frames, 30);
    EXPECT_EQ(o.dataDir, "/d");
    const std::vector<PointerKeyframe>& pointer = o.pointer.getKeyframes();
    // The size is asserted, not merely expected, because indexing a shorter vector below would be
    // undefined behaviour.
    ASSERT_EQ(pointer.size(), 2u);
    EXPECT_EQ(pointer[1].x, -5);
    EXPECT_EQ(pointer[1].y, 7);
    EXPECT_EQ(pointer[1].frame, 9);
    const std::vector<KeyHold>& keys = o.keys.getHolds();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].first, 3);
    EXPECT_EQ(keys[0].last, 4);
    EXPECT_EQ(keys[1].first, 8);
    EXPECT_EQ(o.out, "o.png");
    EXPECT_EQ(o.every, 5);
    EXPECT_EQ(o.framesDir, "fr");
    EXPECT_EQ(o.bouncePfm, "b.pfm");
    EXPECT_EQ(o.gif, "g.gif");
    EXPECT_EQ(o.gifScale, 2);
    EXPECT_EQ(o.gifEvery, 3);
    EXPECT_EQ(o.video, "v.mp4");
    EXPECT_EQ(o.crf, 18);
    EXPECT_EQ(o.videoScale, 4);
}

// --nonsense alone would be an unknown option. After --help it raises no error, so someone asking
// for help gets it whatever else is on the line behind it.
TEST(RenderOptions, HelpWinsOverWhatFollows) {
    const RenderOptionsResult result = parse({"--frames", "3", "--help", "--nonsense"});
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(result.options.help);
}

// A command line that must be refused and a part of the error it must give. The part must not be
// empty: an empty text is found in every string, so such a case would pass even if the line were
// accepted.
struct BadCommandLine {
    std::vector<std::string> arguments;
    std::string errorMentions;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a failing case as its
// command line, so it has to stay in the namespace of BadCommandLine.
void PrintTo(const BadCommandLine& line, std::ostream* out) {
    for (const std::string& argument : line.arguments) *out << argument << ' ';
}

class RenderOptionsRefused : public testing::TestWithParam<BadCommandLine> {};

// A line that is wrongly accepted fails here too: its error is empty, and the expected text is not
// found in it.
TEST_P(RenderOptionsRefused, WithAnErrorNamingTheProblem) {
    const RenderOptionsResult result = parse(GetParam().arguments);
    EXPECT_NE(result.error.find(GetParam().errorMentions), std::string::npos)
        << "error was: \"" << result.error << "\"";
}

// The number cases sit just past the largest int (2147483648) and far past 64 bits, so neither may
// wrap round into a valid value. The path cases spell one file in two ways, as in
// /tmp/../tmp/w.gif and /tmp/w.gif, so comparing the texts as typed would miss the clash. An
// output may not be the replayed session or the picture either, as writing it would destroy an
// input. --replay conflicts are found in both orders: --fit comes before it, --frames and
// --pointer after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderOptionsRefused,
    testing::Values(
        BadCommandLine{{"--bogus"}, "unknown option \"--bogus\""},
        BadCommandLine{{"--frames"}, "--frames needs a value"},
        BadCommandLine{{"--frames", "0"}, "--frames"},
        BadCommandLine{{"--frames", "12x"}, "--frames"},
        BadCommandLine{{"--frames", "-3"}, "--frames"},
        BadCommandLine{{"--pointer", "10,20"}, "x,y@frame"},
        BadCommandLine{{"--pointer", "10;20@3"}, "x,y@frame"},
        BadCommandLine{{"--pointer", "a,2@3"}, "x,y@frame"},
        BadCommandLine{{"--pointer", "1,2@5;3,4@5"}, "must increase"},
        BadCommandLine{{"--pointer", "1,2@-1"}, "negative"},
        BadCommandLine{{"--pointer", ";"}, "no keyframe"}, BadCommandLine{{"--key", "5"}, "--key"},
        BadCommandLine{{"--key", "6-2"}, "--key"}, BadCommandLine{{"--every", "4"}, "go together"},
        BadCommandLine{{"--frames-dir", "d"}, "go together"},
        BadCommandLine{{"--gif-scale", "0"}, "--gif-scale"},
        BadCommandLine{{"--frames", "2147483648"},
                       "--frames: \"2147483648\" is too large "
                       "(at most 2147483647)"},
        BadCommandLine{{"--every", "99999999999999999999999"}, "too large (at most 2147483647)"},
        BadCommandLine{{"--pointer", "1,9999999999@2"}, "too large (at most 2147483647)"},
        BadCommandLine{{"--out", ""}, "--out needs a value that"},
        BadCommandLine{{"--gif", ""}, "--gif needs a value"},
        BadCommandLine{{"--data", ""}, "--data needs a value"},
        BadCommandLine{{"--out", "a.png", "--gif", "./a.png"},
                       "--out and --gif both write ./a.png"},
        BadCommandLine{{"--gif", "/tmp/../tmp/w.gif", "--bounce", "/tmp/w.gif"},
                       "--gif and --bounce both write"},
        BadCommandLine{{"--out", "x.webp"}, "--out x.webp: a .webp name, but --out writes PNG"},
        BadCommandLine{{"--gif", "y.png"}, "--gif y.png: a .png name, but --gif writes a GIF"},
        BadCommandLine{{"--replay", "/tmp/s.session", "--out", "/tmp/../tmp/s.session"},
                       "--out /tmp/../tmp/s.session is the session being replayed"},
        BadCommandLine{{"--picture", "/tmp/p.png", "--gif", "/tmp/p.png"},
                       "--gif /tmp/p.png is the picture"},
        BadCommandLine{{"--size", "640"}, "--size: \"640\" is not WxH"},
        BadCommandLine{{"--fit", "fill"}, "--fit: \"fill\" is not none, contain or cover"},
        BadCommandLine{{"--bounce-every", "5"}, "--bounce-every and --bounce-dir go together"},
        BadCommandLine{{"--replay", "s", "--frames", "9"}, "--replay takes --frames"},
        BadCommandLine{{"--replay", "s", "--pointer", "1,2@3"}, "--replay takes --pointer"},
        BadCommandLine{{"--fit", "cover", "--replay", "s"}, "--replay takes --fit"}));

// The replay is parsed on its own line because it refuses --fit, which the first line uses. A
// resolution is compared through toString, and zero is refused with an error naming the option.
TEST(RenderOptions, ThePictureTheWindowTheFitAndTheReplayLandInTheirFields) {
    const RenderOptionsResult result =
        parse({"--picture", "/p/sea.jpg", "--size", "800x600", "--fit", "contain", "--bounce-every",
               "4", "--bounce-dir", "maps"});
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.options.demo.picture, "/p/sea.jpg");
    EXPECT_EQ(result.options.demo.width, 800);
    EXPECT_EQ(result.options.demo.height, 600);
    EXPECT_EQ(result.options.demo.fit, ofFitMode::Contain);
    EXPECT_EQ(result.options.bounceEvery, 4);
    EXPECT_EQ(result.options.bounceDir, "maps");
    EXPECT_EQ(parse({"--replay", "live.session"}).options.replay, "live.session");
    EXPECT_EQ(parse({"--resolution", "0.25"}).options.demo.resolution.toString(), "0.25");
    EXPECT_NE(parse({"--resolution", "0"}).error.find("--resolution"), std::string::npos);
    EXPECT_TRUE(parse({}).options.demo.resolution.isFullSize());
    // Without them it is the demo as always.
    EXPECT_EQ(parse({}).options.demo.picture, DemoSettings().picture);
    EXPECT_EQ(parse({}).options.demo.fit, ofFitMode::None);
}

// 2147483647 is the largest int and must still be taken; one more is refused in the cases above.
// Together they pin the limit from both sides.
TEST(RenderOptions, TheLargestNumbersAndTheRecordAnywayFlagAreTaken) {
    const RenderOptionsResult result =
        parse({"--frames", "2147483647", "--gif-every", "2147483647", "--allow-missing-picture"});
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.options.frames, 2147483647);
    EXPECT_EQ(result.options.gifEvery, 2147483647);
    EXPECT_TRUE(result.options.allowMissingPicture);
}

// Keyframes (10,20)@2, (20,0)@6, (20,10)@7; the expected positions are worked out by hand
// from the straight line between neighbouring keyframes.
struct PointerCase {
    int frame;
    PointerPosition expected;
};

void PrintTo(const PointerCase& c, std::ostream* out) {
    *out << "frame " << c.frame;
}

class PointerScriptAt : public testing::TestWithParam<PointerCase> {};

// Frame 3 is a quarter of the way from frame 2 to frame 6: x is 10 + 10 / 4 = 12.5, which becomes
// 13, and y is 20 - 20 / 4 = 15. Three quarters of the way, at frame 5, x is 17.5 and becomes 18,
// while y is 5.
TEST_P(PointerScriptAt, InterpolatesRoundsAndHolds) {
    PointerScript script;
    ASSERT_EQ(script.parse("10,20@2;20,0@6;20,10@7"), "");
    const PointerPosition at = script.at(GetParam().frame);
    EXPECT_EQ(at.x, GetParam().expected.x);
    EXPECT_EQ(at.y, GetParam().expected.y);
}

// Frame 0 is at the origin although the first keyframe is held backwards to frame 1, so holding
// must not reach the very first frame in this script. The keyframes' own frames give their exact
// positions.
INSTANTIATE_TEST_SUITE_P(Cases, PointerScriptAt,
                         testing::Values(PointerCase{0, {0, 0}},    // the kit's first frame
                                         PointerCase{1, {10, 20}},  // before the first: held
                                         PointerCase{2, {10, 20}},
                                         PointerCase{3, {13, 15}},  // 12.5 rounds away from 0
                                         PointerCase{4, {15, 10}},
                                         PointerCase{5, {18, 5}},  // 17.5 rounds up
                                         PointerCase{6, {20, 0}}, PointerCase{7, {20, 10}},
                                         PointerCase{500, {20, 10}}));  // held after the last

// Asked at frame 17, so the answer comes from the script being empty and not from the rule for
// frame 0.
TEST(PointerScriptAt, WithoutKeyframesStaysAtTheOrigin) {
    EXPECT_EQ(PointerScript().at(17), (PointerPosition{0, 0}));
}

// Coordinates at the ends of int: the distance between them does not fit an int, every
// point on the way does. Halfway both are -0.5, rounded away from zero.
TEST(PointerScriptAt, HugeCoordinatesInterpolateWithoutOverflow) {
    // Each coordinate travels 4294967295 in two frames, about twice what an int holds, so the
    // subtraction needs a wider type.
    PointerScript script;
    ASSERT_EQ(script.parse("-2147483648,2147483647@1;2147483647,-2147483648@3"), "");
    EXPECT_EQ(script.at(2), (PointerPosition{-1, -1}));
    // The last keyframe must come back exactly, with no rounding loss at either end of the int
    // range.
    EXPECT_EQ(script.at(3), (PointerPosition{2147483647, -2147483648}));
}

// The holds are added out of order. 2-3 and 3-5 share frame 3, and 6-6 starts right after 5, so
// the three become 2-6. Frame 10 is not held, which keeps 9-9 apart from the stretch that starts
// at 11. That stretch ends at the largest int, where testing for a neighbour by adding one to the
// end would overflow.
TEST(KeyScript, OverlappingAndTouchingHoldsMergeIntoStretches) {
    KeyScript keys;
    for (const char* hold : {"9-9", "3-5", "2-3", "6-6", "11-2147483647"})
        ASSERT_EQ(keys.add(hold), "");
    const std::vector<KeyHold> stretches = keys.stretches();
    ASSERT_EQ(stretches.size(), 3u);
    EXPECT_EQ(stretches[0].first, 2);
    EXPECT_EQ(stretches[0].last, 6);
    EXPECT_EQ(stretches[1].first, 9);
    EXPECT_EQ(stretches[1].last, 9);
    EXPECT_EQ(stretches[2].first, 11);
    EXPECT_EQ(stretches[2].last, 2147483647);
}

// Both ends of a hold count as held, and frame 3, which lies in two holds, is simply held. The
// list runs on to frame 10 to show that the key is released after the last hold.
TEST(KeyScript, HeldOnEveryFrameOfEachRangeAndNowhereElse) {
    KeyScript keys;
    for (const char* hold : {"2-3", "3-5", "9-9"}) ASSERT_EQ(keys.add(hold), "");
    const std::vector<bool> expected = {false, false, true,  true, true, true,
                                        false, false, false, true, false};
    for (int frame = 0; frame < static_cast<int>(expected.size()); ++frame) {
        EXPECT_EQ(keys.heldAt(frame), expected[frame]) << "frame " << frame;
    }
}

// The order is checked along with the sizes, as whole lists of names are compared.
TEST(BenchOptions, DefaultsAreTheFourSizes) {
    const BenchOptionsResult result = parseBenchOptions({});
    ASSERT_EQ(result.error, "");
    std::vector<std::string> names;
    for (const BenchSize& size : result.options.sizes) names.push_back(size.name());
    EXPECT_EQ(names, (std::vector<std::string>{"640x480", "1280x720", "1920x1080", "3840x2160"}));
}

// resolutionGiven tells whether the option was on the command line, so it is false in the first
// parse, which leaves --resolution out, and true in the second.
TEST(BenchOptions, SizesFramesAndJson) {
    const BenchOptionsResult result =
        parseBenchOptions({"--sizes", "64x32,7x5", "--frames", "4", "--json", "f.json"});
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.options.sizes.size(), 2u);
    EXPECT_EQ(result.options.sizes[0].width, 64);
    EXPECT_EQ(result.options.sizes[0].height, 32);
    EXPECT_EQ(result.options.sizes[1].name(), "7x5");
    EXPECT_EQ(result.options.frames, 4);
    EXPECT_EQ(result.options.json, "f.json");
    EXPECT_FALSE(result.options.resolutionGiven);
    const BenchOptionsResult half = parseBenchOptions({"--resolution", "200"});
    ASSERT_EQ(half.error, "");
    EXPECT_TRUE(half.options.resolutionGiven);
    EXPECT_EQ(half.options.resolution.toString(), "200");
}

class BenchOptionsRefused : public testing::TestWithParam<BadCommandLine> {};

// Works like the recorder's refusal test, but through parseBenchOptions.
TEST_P(BenchOptionsRefused, WithAnErrorNamingTheProblem) {
    const BenchOptionsResult result = parseBenchOptions(GetParam().arguments);
    EXPECT_NE(result.error.find(GetParam().errorMentions), std::string::npos)
        << "error was: \"" << result.error << "\"";
}

// A trailing comma in --sizes leaves an empty size and is refused, unlike the trailing semicolon
// that --pointer takes. In the last case the path name floor is accepted, and the line fails
// because no --sizes is given: the four default sizes remain where a child needs exactly one.
INSTANTIATE_TEST_SUITE_P(Cases, BenchOptionsRefused,
                         testing::Values(BadCommandLine{{"--sizes", "640"}, "not WIDTHxHEIGHT"},
                                         BadCommandLine{{"--sizes", "640x480,"},
                                                        "not WIDTHxHEIGHT"},
                                         BadCommandLine{{"--sizes", "0x480"}, "not WIDTHxHEIGHT"},
                                         BadCommandLine{{"--frames", "0"}, "--frames"},
                                         BadCommandLine{{"--json"}, "needs a value"},
                                         BadCommandLine{{"--speed", "1"}, "unknown option"},
                                         BadCommandLine{{"640x480"}, "unexpected argument"},
                                         BadCommandLine{{"--child", "gpu"}, "unknown path"},
                                         BadCommandLine{{"--resolution", "-1"}, "--resolution"},
                                         BadCommandLine{{"--child", "floor"}, "exactly one size"}));

}  // namespace
