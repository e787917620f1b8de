#include "DemoReplay.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "BuiltPrograms.h"
#include "PfmFile.h"

namespace {

std::string bouncePath(const std::string& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/bounce-%05d.pfm", frame);
    return folder + name;
}

}  // namespace

void expectTheReplayGivesTheLiveBounceMaps(const std::string& folder,
                                           const std::vector<std::vector<float>>& live) {
    std::filesystem::create_directories(folder + "replayed");
    const std::string command = builtProgram("waterRender") + " --replay " + folder +
                                "live.session --bounce-every 1 --bounce-dir " + folder +
                                "replayed 2>/dev/null >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    for (size_t frame = 0; frame < live.size(); ++frame) {
        PfmImage replayed;
        std::string reason;
        ASSERT_TRUE(
            readPfm(bouncePath(folder + "replayed", static_cast<int>(frame)), replayed, reason))
            << reason;
        // The PFM holds red, green and blue; the live read-back holds alpha too.
        ASSERT_EQ(replayed.rgb.size() / 3, live[frame].size() / 4) << "frame " << frame;
        bool same = true;
        for (size_t i = 0; i < replayed.rgb.size() / 3 && same; ++i) {
            for (int c = 0; c < 3; ++c)
                same = same && replayed.rgb[i * 3 + c] == live[frame][i * 4 + c];
        }
        EXPECT_TRUE(same) << "frame " << frame;
    }
}
