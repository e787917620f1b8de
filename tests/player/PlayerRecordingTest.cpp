#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "PlayerTestSupport.h"
#include "TestPictures.h"
#include "ofImageDecoder.h"

namespace {

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string exampleText(const std::string& name) {
    std::ifstream file(std::string(EXAMPLE_EFFECTS_FOLDER) + "/" + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the real player; gives its exit status (-1 when it did not exit by itself).
int runPlayer(const std::vector<std::string>& arguments, std::string* said = nullptr) {
    ChildProgram player(EFFECT_PLAYER_PATH, {"DISPLAY"}, arguments);
    if (!player.waitForEnd(120)) return -1;
    if (said != nullptr) *said = player.standardError();
    return WIFEXITED(player.waitStatus()) ? WEXITSTATUS(player.waitStatus()) : -1;
}

class PlayerRecordingTest : public PlayerRunTest {};

// A feedback program under a moving pointer, time-dependent and fed by a picture: every
// part of the state that could make two runs differ.
TEST_F(PlayerRecordingTest, TwoRecordingsOfTheSameCommandAreIdentical) {
    const std::string program = folder.write("trail.frag", exampleText("trail.frag"));
    const testPictures::TestPicture picture =
        testPictures::makePng(testPictures::PngLayout::Rgb, 96, 64);
    const std::string picturePath = folder.write("picture.png", picture.file);
    for (const char* run : {"first", "second"}) {
        EXPECT_EQ(
            runPlayer({program, picturePath, "--frames", "24", "--pointer",
                       "10,10@1;80,50@12;20,40@24", "--out", folder.path(std::string(run) + ".png"),
                       "--gif", folder.path(std::string(run) + ".gif")}),
            0);
    }
    const std::vector<unsigned char> firstPicture = fileBytes(folder.path("first.png"));
    ASSERT_FALSE(firstPicture.empty());
    EXPECT_EQ(firstPicture, fileBytes(folder.path("second.png")));
    const std::vector<unsigned char> firstGif = fileBytes(folder.path("first.gif"));
    ASSERT_FALSE(firstGif.empty());
    EXPECT_EQ(firstGif, fileBytes(folder.path("second.gif")));
}

// The recording is what the player shows: the same frames run here give the same window.
TEST_F(PlayerRecordingTest, TheRecordedPictureIsTheWindowOfTheSameRun) {
    const std::string program = folder.write("kaleidoscope.frag", exampleText("kaleidoscope.frag"));
    const testPictures::TestPicture picture =
        testPictures::makePng(testPictures::PngLayout::Rgb, 80, 60);
    const std::string picturePath = folder.write("picture.png", picture.file);
    constexpr int kFrames = 10;
    ASSERT_EQ(runPlayer({program, picturePath, "--frames", std::to_string(kFrames), "--fps", "30",
                         "--out", folder.path("out.png")}),
              0);
    const std::vector<unsigned char> bytes = fileBytes(folder.path("out.png"));
    ofDecodedImage recorded;
    std::string reason;
    ASSERT_TRUE(
        ofDecodeImage(bytes.data(), bytes.size(), "out.png", ofDecodeLimits(), recorded, reason))
        << reason;
    EXPECT_EQ(recorded.width, 80);
    EXPECT_EQ(recorded.height, 60);
    window().setFixedTimeStep(1.0 / 30);
    run({program, picturePath}, PlayerApp::Mode::Recording, kFrames, [&](int frame, PlayerApp&) {
        if (frame == kFrames - 1) {
            EXPECT_EQ(readWindow(), recorded.rgba);
        }
    });
}

TEST_F(PlayerRecordingTest, AProgramThatDoesNotBuildRecordsNothingAndFails) {
    const std::string program = folder.write("broken.frag", "void main() { oops; }\n");
    std::string said;
    EXPECT_EQ(runPlayer({program, "--frames", "3", "--out", folder.path("out.png")}, &said), 1);
    EXPECT_NE(said.find("broken.frag:1: error:"), std::string::npos) << said;
    EXPECT_NE(said.find("nothing recorded"), std::string::npos) << said;
    // A recording has no earlier program that could keep running.
    EXPECT_EQ(said.find("keeps running"), std::string::npos) << said;
    for (const std::string& name : folder.fileNames()) EXPECT_EQ(name, "broken.frag");
}

// Framebuffers the GL cannot make leave nothing to record: a 16384 x 16384 pair of
// 32-bit float framebuffers takes 8 GiB, beyond what the GL here holds.
TEST_F(PlayerRecordingTest, FramebuffersTheGLCannotMakeRecordNothingAndFail) {
    const std::string program = folder.write("red.frag", solidProgram(1, 0, 0));
    std::string said;
    EXPECT_EQ(runPlayer({program, "--size", "16384x16384", "--format", "rgba32f", "--frames", "1",
                         "--out", folder.path("out.png")},
                        &said),
              1);
    EXPECT_NE(said.find("the GL cannot make"), std::string::npos) << said;
    for (const std::string& name : folder.fileNames()) EXPECT_EQ(name, "red.frag");
}

// A program's pass may ask for sizes beyond any framebuffer (a division by zero, an
// overflow, a huge factor): clamped to the largest side, float buffers of 16384 x 16384
// are more than the GL here holds, and an all-black picture was recorded with status 0.
TEST_F(PlayerRecordingTest, PassSizesTheGLCannotHoldRecordNothingAndFail) {
    for (const char* size : {"$WIDTH/0", "1e400", "pow(2, 1e6)", "$WIDTH*100000"}) {
        const std::string program = folder.write(
            "huge.fs",
            std::string("/*{\"PASSES\": [{\"TARGET\": \"big\", \"FLOAT\": true, ") +
                "\"WIDTH\": \"" + size + "\", \"HEIGHT\": \"" + size +
                "\"}, {}]}*/\n"
                "void main() { gl_FragColor = IMG_NORM_PIXEL(big, isf_FragNormCoord); }\n");
        std::string said;
        EXPECT_EQ(runPlayer({program, "--size", "64x64", "--frames", "1", "--out",
                             folder.path("out.png")},
                            &said),
                  1)
            << size;
        EXPECT_NE(said.find("the GL cannot make 2 of huge.fs's 3 framebuffers; nothing recorded"),
                  std::string::npos)
            << said;
        for (const std::string& name : folder.fileNames()) EXPECT_EQ(name, "huge.fs");
    }
}

// --video alone makes a recording, through the same writer as waterRender's.
TEST_F(PlayerRecordingTest, AVideoAloneIsARecording) {
    const std::string program = folder.write("red.frag", solidProgram(1, 0, 0));
    const std::string video = folder.path("run.mp4");
    ASSERT_EQ(runPlayer({program, "--size", "64x48", "--frames", "4", "--video", video,
                         "--video-scale", "2", "--crf", "30"}),
              0);
    const std::vector<unsigned char> bytes = fileBytes(video);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 8), "ftyp");
}

// The terminal closing ends a recording like any end signal: nothing is left behind, not
// even the GIF's temporary file.
// 3 000 ISF passes took a minute to build, and SIGTERM was honoured only once the build
// ended; the program is refused at once now, and one of the most passes allowed, each of a
// long text, builds in moments: either way SIGTERM soon after the start ends the run
// promptly, with no temporary beside the output.
TEST_F(PlayerRecordingTest, SigtermDuringTheBuildEndsTheRunPromptlyWithoutATemporary) {
    std::string functions;
    for (int i = 0; i < 20000; ++i) {
        functions += "float f" + std::to_string(i) + "(float x) { return x * " + std::to_string(i) +
                     ".0 + 1.0; }\n";
    }
    for (const size_t passCount : {size_t{3000}, kMostProgramPasses}) {
        std::string passes;
        for (size_t k = 0; k + 1 < passCount; ++k)
            passes += "{\"TARGET\": \"p" + std::to_string(k) + "\"}, ";
        const std::string program =
            folder.write("many.fs", "/*{\"PASSES\": [" + passes + "{}]}*/\n" +
                                        (passCount == kMostProgramPasses ? functions : "") +
                                        "void main() { gl_FragColor = vec4(f1(1.0)); }\n");
        ChildProgram player(EFFECT_PLAYER_PATH, {"DISPLAY"},
                            {program, "--size", "32x24", "--frames", "2147483647", "--out",
                             folder.path("out.png")});
        pause(0.5);
        kill(player.pid(), SIGTERM);
        ASSERT_TRUE(player.waitForEnd(20)) << passCount << " passes";
        EXPECT_EQ(folder.fileNames(), std::vector<std::string>{"many.fs"}) << passCount;
    }
}

// Between the output's temporary file and the run's loop the GL is set up; SIGTERM there
// killed the player and left the temporary (in about a third of the runs). Signals at
// moments spread over the start find the temporary removed every time.
TEST_F(PlayerRecordingTest, SigtermAtAnyMomentOfTheStartLeavesNoTemporary) {
    const std::string program = folder.write("red.frag", solidProgram(1, 0, 0));
    for (int delay = 0; delay < 100; delay += 5) {
        ChildProgram player(EFFECT_PLAYER_PATH, {"DISPLAY"},
                            {program, "--size", "32x24", "--frames", "2147483647", "--out",
                             folder.path("out.png")});
        pause(delay / 1000.0);
        kill(player.pid(), SIGTERM);
        ASSERT_TRUE(player.waitForEnd(20)) << delay << " ms";
        EXPECT_EQ(folder.fileNames(), std::vector<std::string>{"red.frag"}) << delay << " ms";
        for (const std::string& name : folder.fileNames()) {
            if (name != "red.frag") folder.remove(name);
        }
    }
}

TEST_F(PlayerRecordingTest, AHangUpLeavesNoTemporaryFile) {
    const std::string program = folder.write("red.frag", solidProgram(1, 0, 0));
    const std::string frames = folder.path("frames");
    ASSERT_EQ(mkdir(frames.c_str(), 0700), 0);
    ChildProgram player(EFFECT_PLAYER_PATH, {"DISPLAY"},
                        {program, "--size", "32x24", "--frames", "2147483647", "--gif",
                         folder.path("run.gif"), "--every", "1", "--frames-dir", frames});
    // A saved frame shows that the frames run, so the GIF's temporary file is there.
    const auto deadline = deadlineIn(60);
    while (!std::filesystem::exists(frames + "/frame-00001.png") && player.running() &&
           std::chrono::steady_clock::now() < deadline) {
        pause(0.02);
    }
    ASSERT_EQ(folder.fileNames().size(), 3u) << player.standardError();
    kill(player.pid(), SIGHUP);
    ASSERT_TRUE(player.waitForEnd(60));
    std::filesystem::remove_all(frames);
    ASSERT_TRUE(WIFEXITED(player.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(player.waitStatus()), 128 + SIGHUP);
    EXPECT_EQ(folder.fileNames(), std::vector<std::string>{"red.frag"});
}

TEST(PlayerRecordingOptionsTest, RecordingOptionsWithoutAnOutputAreRefused) {
    ScratchFolder folder;
    const std::string program = folder.write("a.frag", solidProgram(1, 0, 0));
    std::string said;
    EXPECT_EQ(runPlayer({program, "--frames", "3"}, &said), 2);
    EXPECT_NE(said.find("a recording needs --out"), std::string::npos) << said;
}

// A held button in the pointer script reaches Shadertoy's iMouse as Shadertoy documents it:
// xy the position while the button is held (kept once released), z positive while held,
// w positive only in the frame of the press. The program writes z > 0 and w > 0 as red and
// green and iMouse.x / 255 as blue: whole pixel positions below 256 are exact in 8 bits,
// so every frame's picture is compared exactly with the values worked out from the script.
TEST_F(PlayerRecordingTest, AHeldButtonInThePointerScriptReachesShadertoysMouse) {
    const std::string program = folder.write("mouse.json", R"({"Shader": {"renderpass": [
  {"type": "image", "name": "Image", "inputs": [], "outputs": [],
   "code": "void mainImage(out vec4 c, in vec2 p) { c = vec4(iMouse.z > 0.0 ? 1.0 : 0.0, iMouse.w > 0.0 ? 1.0 : 0.0, iMouse.x / 255.0, 1.0); }"}
]}})");
    const std::string frames = folder.path("frames");
    std::filesystem::create_directory(frames);
    ASSERT_EQ(runPlayer({program, "--size", "64x48", "--frames", "7", "--every", "1",
                         "--frames-dir", frames, "--pointer", "20,30@2+down;40,30@4;40,30@5+up"}),
              0);
    struct Expected {
        int held, pressedNow, x;
    };
    const Expected expected[] = {
        {0, 0, 0},               // frame 0: the kit counts no pointer yet
        {0, 0, 0},               // at (20, 30), never pressed
        {1, 1, 20},              // the press
        {1, 0, 30},              // dragged halfway to (40, 30)
        {1, 0, 40}, {0, 0, 40},  // released where it was
        {0, 0, 40},
    };
    for (int frame = 0; frame < 7; ++frame) {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%05d.png", frame);
        const std::vector<unsigned char> bytes = fileBytes(frames + name);
        ofDecodedImage picture;
        std::string reason;
        ASSERT_TRUE(
            ofDecodeImage(bytes.data(), bytes.size(), name, ofDecodeLimits(), picture, reason))
            << reason;
        const size_t centre = (static_cast<size_t>(picture.height / 2) * picture.width +
                               static_cast<size_t>(picture.width / 2)) *
                              4;
        EXPECT_EQ(picture.rgba[centre], expected[frame].held * 255) << "frame " << frame;
        EXPECT_EQ(picture.rgba[centre + 1], expected[frame].pressedNow * 255) << "frame " << frame;
        EXPECT_EQ(picture.rgba[centre + 2], expected[frame].x) << "frame " << frame;
    }
}

}  // namespace
