#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ProgressLine.h"

namespace {

// What the progress line writes to standard error while `frames` frames are recorded.
std::string progressOutput(int frames, bool terminal) {
    const std::string path = testing::TempDir() + "progress-" + std::to_string(getpid());
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    FILE* capture = std::fopen(path.c_str(), "w");
    dup2(fileno(capture), STDERR_FILENO);
    {
        ProgressLine progress("tool", frames, terminal);
        for (int frame = 0; frame < frames; ++frame) progress.frameDone(frame);
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(capture);
    std::ifstream in(path);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    return text;
}

TEST(ProgressLine, IntoAFileTenPlainLinesAtEveryTenthOfTheRun) {
    std::string expected;
    for (int done = 12; done <= 120; done += 12)
        expected += "tool: frame " + std::to_string(done) + " of 120\n";
    EXPECT_EQ(progressOutput(120, false), expected);
    EXPECT_EQ(progressOutput(3, false),
              "tool: frame 1 of 3\ntool: frame 2 of 3\ntool: frame 3 of 3\n");
}

// Rewritten in place at most four times a second: a run of a hundred thousand frames that
// takes well under a second on any machine rewrites it a handful of times, not per frame.
TEST(ProgressLine, OnATerminalOneLineRewrittenInPlaceAndEndedAtTheLastFrame) {
    const std::string text = progressOutput(100000, true);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_LT(std::count(text.begin(), text.end(), '\r'), 100);
    const size_t lastLine = text.rfind('\r');
    const std::string last = "\rtool: frame 100000 of 100000, ";
    EXPECT_EQ(text.compare(lastLine, last.size(), last), 0) << text;
    EXPECT_NE(text.find(" fps, ", lastLine), std::string::npos);
    EXPECT_NE(text.find(" left", lastLine), std::string::npos);
}

}  // namespace
