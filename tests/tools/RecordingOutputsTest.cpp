#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "BuiltPrograms.h"
#include "ChildProgram.h"
#include "TemporaryDataFolder.h"

namespace {

// A waterRender run whose outputs are checked: "@" in an argument stands for the test's
// folder. `made` lists files the run must have made, `said` a part of what it must say and
// `notSaid` what it must not.
struct OutputCase {
    const char* label;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> made;
    const char* said;
    const char* notSaid;
};

void PrintTo(const OutputCase& outputCase, std::ostream* out) {
    *out << outputCase.label;
}

std::string inFolder(const std::string& text, const std::string& folder) {
    return text[0] == '@' ? folder + text.substr(1) : text;
}

class RecordingOutputs : public testing::TestWithParam<OutputCase> {};

TEST_P(RecordingOutputs, AreMadeOrRefusedWithTheTrueReason) {
    TemporaryDataFolder folder("recording-outputs");
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) {
        arguments.push_back(inFolder(argument, folder.path()));
    }
    ChildProgram render(builtProgram("waterRender"), {}, arguments);
    ASSERT_TRUE(render.waitForEnd(120));
    ASSERT_TRUE(WIFEXITED(render.waitStatus()));
    const std::string said = render.standardError();
    EXPECT_EQ(WEXITSTATUS(render.waitStatus()), GetParam().status) << said;
    EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
    EXPECT_EQ(said.find(GetParam().notSaid), std::string::npos) << said;
    for (const std::string& file : GetParam().made) {
        EXPECT_TRUE(std::filesystem::exists(inFolder(file, folder.path()))) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingOutputs,
    testing::Values(
        // Folders that do not exist yet are made, as mkdir -p would.
        OutputCase{"FoldersAreMade",
                   {"--frames", "2", "--size", "64x48", "--every", "1", "--frames-dir",
                    "@new/frames", "--bounce-every", "1", "--bounce-dir", "@new/maps"},
                   0,
                   {"@new/frames/frame-00001.png", "@new/maps/bounce-00001.pfm"},
                   "",
                   "cannot write"},
        // A window too small for a video is the window's fault, not --video-scale's.
        OutputCase{"VideoOfATinyWindow",
                   {"--frames", "1", "--size", "1x1", "--video", "@run.mp4"},
                   2,
                   {},
                   "the window (1x1) is too small for a video",
                   "--video-scale"},
        // 50000 frames of 1/60 s are 833 s, longer than a GIF delay holds.
        OutputCase{
            "GifDelayBeyondTheFormat",
            {"--frames", "1", "--size", "64x48", "--gif", "@run.gif", "--gif-every", "50000"},
            2,
            {},
            "a GIF shows a frame for at most 655.35 s",
            "frame 1 of"}),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.label); });

}  // namespace
