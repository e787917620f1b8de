#include <gtest/gtest.h>
#include <unistd.h>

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
    ASSERT_TRUE(read("/proc/self/status", 1 << 20)) << reason;
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Pid:"), std::string::npos);
}

TEST_F(ReadRegularFile, GivesTheSystemsReasonWhenItCannotOpen) {
    EXPECT_FALSE(read(path + "-missing", 100));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(reason, "cannot open " + path + "-missing: No such file or directory");
}

}  // namespace
