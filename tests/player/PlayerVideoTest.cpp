#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "PlayerTestSupport.h"
#include "VideoClips.h"
#include "ofImageDecoder.h"

namespace {

using videoclips::Kind;

constexpr int kFrames = 14;
constexpr int kClipFrames = 5;
constexpr int kFramesPerSecond = 50;

constexpr char kPassThrough[] =
    "uniform sampler2DRect tex0;\n"
    "void main() { gl_FragColor = texture2DRect(tex0, gl_TexCoord[0].st); }\n";

int runPlayer(const std::vector<std::string>& arguments, std::string* said = nullptr) {
    ChildProgram player(EFFECT_PLAYER_PATH, {"DISPLAY"}, arguments);
    if (!player.waitForEnd(120)) return -1;
    if (said != nullptr) *said = player.standardError();
    return WIFEXITED(player.waitStatus()) ? WEXITSTATUS(player.waitStatus()) : -1;
}

std::vector<unsigned char> decodedFrame(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> png{std::istreambuf_iterator<char>(in), {}};
    ofDecodedImage image;
    std::string reason;
    EXPECT_TRUE(ofDecodeImage(png.data(), png.size(), path, {}, image, reason)) << reason;
    return image.rgba;
}

class PlayerVideoTest : public PlayerRunTest {};

// The recording's frame f is drawn at (f + 1) / 50 s of the fixed clock, so tex0 holds
// the clip frame of that time: a pass-through program shows it exactly, as the PNG
// sequence has it. Two runs give the same bytes.
TEST_F(PlayerVideoTest, Tex0HoldsTheClipFrameOfEachRecordedFrameTheSameEveryRun) {
    std::string clip, reason;
    ASSERT_TRUE(
        videoclips::write(Kind::pngSequence, folder.path(""), kClipFrames, 25, clip, reason))
        << reason;
    const std::string program = folder.write("pass.frag", std::string(kPassThrough));
    std::vector<std::vector<unsigned char>> runs[2];
    for (int run = 0; run < 2; ++run) {
        const std::string frames = folder.path("frames" + std::to_string(run));
        mkdir(frames.c_str(), 0755);
        ASSERT_EQ(
            runPlayer({program, folder.path(clip), "--frames", std::to_string(kFrames), "--fps",
                       std::to_string(kFramesPerSecond), "--every", "1", "--frames-dir", frames}),
            0);
        for (int frame = 0; frame < kFrames; ++frame) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%05d.png", frame);
            runs[run].push_back(decodedFrame(frames + name));
        }
    }
    for (int frame = 0; frame < kFrames; ++frame) {
        const int due = static_cast<int>(std::floor((frame + 1) * 25.0 / kFramesPerSecond + 1e-9));
        EXPECT_TRUE(runs[0][frame] == videoclips::frame(due % kClipFrames)) << "frame " << frame;
    }
    EXPECT_TRUE(runs[1] == runs[0]) << "a second run differs";
}

// r after frame 6 rewinds the clip with the clock: frames 7 on show what frames 0 on did,
// the clip frame of (f - 7 + 1) / 60 s, as a fresh start does (the run's clock is 60 a
// second).
TEST_F(PlayerVideoTest, RestartRewindsTheVideoToTheFramesOfAFreshStart) {
    std::string clip, reason;
    ASSERT_TRUE(
        videoclips::write(Kind::pngSequence, folder.path(""), kClipFrames, 25, clip, reason))
        << reason;
    const std::string program = folder.write("pass.frag", std::string(kPassThrough));
    constexpr int kRestartAfter = 6, kRunFrames = 14;
    run({program, folder.path(clip)}, PlayerApp::Mode::Live, kRunFrames,
        [&](int frame, PlayerApp& app) {
            const int sinceStart = frame > kRestartAfter ? frame - kRestartAfter - 1 : frame;
            const int due = static_cast<int>(std::floor((sinceStart + 1) * 25.0 / 60 + 1e-9));
            EXPECT_TRUE(readWindow() == videoclips::frame(due % kClipFrames)) << "frame " << frame;
            if (frame == kRestartAfter) app.keyPressed('r');
        });
}

// With --fit the formats, which read their pictures' textures themselves, get a video's
// frame fitted as a still picture is: a Shadertoy program sampling iChannel0 across the
// output (cover crops) and an ISF program addressing inputImage by its pixels (contain
// scales) show the clip's first frame as they show that frame's picture file, to within
// a level: the GL's linear filter and the kit's resampler each round to 8 bits.
TEST_F(PlayerVideoTest, FormatsGetAVideosFramesFittedAsAStillPictureIs) {
    std::string clip, reason;
    ASSERT_TRUE(
        videoclips::write(Kind::pngSequence, folder.path(""), kClipFrames, 25, clip, reason))
        << reason;
    struct Case {
        const char* file;
        const char* text;
        const char* fit;
    };
    const Case cases[] = {
        {"whole.glsl",
         "void mainImage(out vec4 c, in vec2 p) { c = texture(iChannel0, p / iResolution.xy); }\n",
         "cover"},
        {"pixels.fs",
         "/*{\"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}]}*/\n"
         "void main() { gl_FragColor = IMG_PIXEL(inputImage, gl_FragCoord.xy); }\n",
         "contain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string program = folder.write(c.file, c.text);
        std::vector<unsigned char> shown[2];
        const std::string inputs[2] = {folder.path(clip), folder.path("frame-0001.png")};
        for (int k = 0; k < 2; ++k) {
            const std::string out = folder.path("out" + std::to_string(k) + ".png");
            ASSERT_EQ(runPlayer({program, inputs[k], "--fit", c.fit, "--size", "200x100",
                                 "--frames", "1", "--out", out}),
                      0);
            shown[k] = decodedFrame(out);
        }
        ASSERT_EQ(shown[0].size(), shown[1].size());
        int largest = 0;
        for (size_t i = 0; i < shown[0].size(); ++i) {
            largest = std::max(largest, std::abs(shown[0][i] - shown[1][i]));
        }
        EXPECT_LE(largest, 1);
    }
}

TEST_F(PlayerVideoTest, AVideoThatDoesNotPlayIsOneLineAndStatusTwo) {
    const std::string program = folder.write("pass.frag", std::string(kPassThrough));
    const std::string clip = folder.write("clip.webm", std::string("no video here"));
    std::string said;
    EXPECT_EQ(runPlayer({program, clip, "--frames", "2", "--out", folder.path("out.png")}, &said),
              2);
    EXPECT_NE(said.find(clip + ": not a video FFmpeg reads"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

}  // namespace
