/*
 * Exercises both forms of ofReadRegularFile: one returns a bool and fills in a readable reason,
 * the other returns an outcome that a caller can word itself. The fixture makes a twelve-byte file
 * for each test and fills the output with old data before a read. The tests cover the byte budget
 * at its exact edge, files whose stated size is wrong, and paths that are not regular files. The
 * last test runs both forms on the same paths and requires them to agree.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ofInputFile.h"

namespace {

using Bytes = std::vector<unsigned char>;

class ReadRegularFile : public testing::Test {
protected:
    void SetUp() override {
        // The process id separates test processes that share the temporary folder.
        path = testing::TempDir() + "input-file-" + std::to_string(::getpid());
        std::ofstream(path, std::ios::binary).write(text.data(), text.size());
    }
    void TearDown() override { std::remove(path.c_str()); }

    // Starts out holding old bytes, so a reader that keeps them on failure is caught.
    bool read(const std::string& from, size_t maxBytes) {
        bytes.assign(7, 0xAB);
        reason = "left over";
        return ofReadRegularFile(from, maxBytes, bytes, reason);
    }

    const std::string text = "twelve bytes";
    std::string path;
    Bytes bytes;
    std::string reason;
};

TEST_F(ReadRegularFile, GivesTheWholeFileWhenItFitsTheBudgetExactly) {
    ASSERT_TRUE(read(path, text.size())) << reason;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
}

TEST_F(ReadRegularFile, RefusesAFileOneByteOverTheBudgetBySize) {
    // The file has 12 bytes and the budget is 11. This message can name the file's size because
    // the size alone was enough to refuse it.
    EXPECT_FALSE(read(path, text.size() - 1));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(reason, "cannot read " + path +
                          ": 12 bytes is more than any picture within the limits can take "
                          "(11 bytes)");
}

// A /proc file says it is 0 bytes long and holds more: the read stops past the budget.
TEST_F(ReadRegularFile, StopsReadingAFileThatHoldsMoreThanItsSizeSaid) {
    EXPECT_FALSE(read("/proc/self/status", 16));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(reason,
              "cannot read /proc/self/status: it holds more than any picture within the "
              "limits can take (16 bytes)");
    // With a budget of 1 MiB the same file must be read to its end. The stated size of 0 may
    // therefore not be taken as the amount to read.
    ASSERT_TRUE(read("/proc/self/status", 1 << 20)) << reason;
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Pid:"), std::string::npos);
}

TEST_F(ReadRegularFile, GivesTheSystemsReasonWhenItCannotOpen) {
    EXPECT_FALSE(read(path + "-missing", 100));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(reason, "cannot open " + path + "-missing: No such file or directory");
}

// What stopped a read, for a caller that words its own reasons (the player's program
// files), and what the kit's own reason says for the same file.
struct Stopped {
    const char* label;
    std::string path;  // "@" stands for the test's twelve-byte file
    size_t maxBytes;
    ofFileProblem problem;
    // The errno of a failed open, and 0 where the read was stopped for another reason.
    int error;
    std::string kind;
    // The file's size where that alone exceeded the budget, otherwise -1. The /proc file is also
    // too large, but that only shows while reading, so it has -1 as well.
    long long statedSize;
};

TEST_F(ReadRegularFile, SaysWhatStoppedTheReadAsTheKitsReasonDoes) {
    // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
    // here, so a reader that waited would hang the test instead of failing it.
    const std::string fifo = path + "-fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Stopped cases[] = {
        {"fits", "@", 12, ofFileProblem::none, 0, "", -1},
        {"missing", "@-missing", 100, ofFileProblem::cannotOpen, ENOENT, "", -1},
        {"under a file", "@/x", 100, ofFileProblem::cannotOpen, ENOTDIR, "", -1},
        {"folder", testing::TempDir(), 100, ofFileProblem::notRegular, 0, "a directory", -1},
        {"FIFO without a writer", fifo, 100, ofFileProblem::notRegular, 0, "a FIFO", -1},
        {"device", "/dev/zero", 100, ofFileProblem::notRegular, 0, "a character device", -1},
        {"larger by its size", "@", 11, ofFileProblem::tooLarge, 0, "", 12},
        {"holds more than it says", "/proc/self/status", 16, ofFileProblem::tooLarge, 0, "", -1},
    };
    for (const Stopped& c : cases) {
        // The table cannot know the fixture's path, so "@" is replaced by it: "@-missing" becomes
        // a sibling name that does not exist, and "@/x" uses the regular file as a folder, which
        // gives ENOTDIR.
        const std::string from = c.path[0] == '@' ? path + c.path.substr(1) : c.path;
        bytes.assign(7, 0xAB);
        const ofFileReadOutcome outcome = ofReadRegularFile(from, c.maxBytes, bytes);
        EXPECT_EQ(outcome.problem, c.problem) << c.label;
        EXPECT_EQ(outcome.error, c.error) << c.label;
        EXPECT_EQ(outcome.kind, c.kind) << c.label;
        EXPECT_EQ(outcome.statedSize, c.statedSize) << c.label;
        // Filled with 7 old bytes above, so a failed read has to clear the vector and a successful
        // one has to replace them with the file's 12.
        EXPECT_EQ(bytes.size(), c.problem == ofFileProblem::none ? text.size() : 0u) << c.label;
        EXPECT_EQ(read(from, c.maxBytes), c.problem == ofFileProblem::none) << c.label;
    }
    // TearDown removes only path. The checks in the loop are EXPECTs, which do not leave the test,
    // so a failed one still reaches this line.
    std::remove(fifo.c_str());
}

}  // namespace
