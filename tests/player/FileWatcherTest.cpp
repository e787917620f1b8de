#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "FileWatcher.h"
#include "PlayerTestSupport.h"

namespace {

using Change = FileWatcher::Change;

// Paths are relative to a scratch folder that holds "dir/live.frag", "real/target.frag"
// and "link.frag", a link to the target. Each step changes the files, then one look must
// give its change; inotify queues an event before the call that caused it returns.
struct Step {
    std::function<void(const std::string& root)> change;
    Change expected;
};

struct WatchCase {
    const char* label;
    const char* watched;
    std::vector<Step> steps;
};

void PrintTo(const WatchCase& watchCase, std::ostream* out) {
    *out << watchCase.label;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
}

void makeFolder(const std::string& path) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
}

class FileWatcherTest : public testing::TestWithParam<WatchCase> {
protected:
    void SetUp() override {
        root = folder.path("");
        makeFolder(root + "dir");
        makeFolder(root + "real");
        writeFile(root + "dir/live.frag", "a");
        writeFile(root + "real/target.frag", "a");
        ASSERT_EQ(symlink((root + "real/target.frag").c_str(), (root + "link.frag").c_str()), 0);
    }
    void TearDown() override {
        for (const char* name : {"dir", "real", "moved", "link.frag", "other.frag"}) {
            std::filesystem::remove_all(root + name);
        }
    }

    ScratchFolder folder;
    std::string root;
};

TEST_P(FileWatcherTest, SeesTheFileAtThePathGiven) {
    FileWatcher watcher;
    std::string reason;
    ASSERT_TRUE(watcher.watch(root + GetParam().watched, reason)) << reason;
    for (size_t i = 0; i < GetParam().steps.size(); ++i) {
        GetParam().steps[i].change(root);
        EXPECT_EQ(static_cast<int>(watcher.look()), static_cast<int>(GetParam().steps[i].expected))
            << "step " << i;
    }
}

const Step kNothing{[](const std::string&) {}, Change::None};

INSTANTIATE_TEST_SUITE_P(
    Cases, FileWatcherTest,
    testing::Values(
        WatchCase{
            "EditInPlace",
            "dir/live.frag",
            {{[](const std::string& r) { writeFile(r + "dir/live.frag", "b"); }, Change::Written},
             kNothing}},
        WatchCase{"TargetOfALinkEdited",
                  "link.frag",
                  {{[](const std::string& r) { writeFile(r + "real/target.frag", "b"); },
                    Change::Written}}},
        WatchCase{
            "LinkLedElsewhere",
            "link.frag",
            {{[](const std::string& r) {
                  writeFile(r + "other.frag", "b");
                  unlink((r + "link.frag").c_str());
                  symlink((r + "other.frag").c_str(), (r + "link.frag").c_str());
              },
              Change::Written},
             // The new target is the one watched now; the old one no longer counts.
             {[](const std::string& r) { writeFile(r + "real/target.frag", "c"); }, Change::None},
             {[](const std::string& r) { writeFile(r + "other.frag", "c"); }, Change::Written}}},
        WatchCase{
            "FolderRenamedAndMadeAgain",
            "dir/live.frag",
            {{[](const std::string& r) { rename((r + "dir").c_str(), (r + "moved").c_str()); },
              Change::Removed},
             kNothing,
             {[](const std::string& r) {
                  makeFolder(r + "dir");
                  writeFile(r + "dir/live.frag", "b");
              },
              Change::Written},
             {[](const std::string& r) { writeFile(r + "dir/live.frag", "c"); }, Change::Written}}},
        WatchCase{"FolderDeletedAndMadeAgain",
                  "dir/live.frag",
                  {{[](const std::string& r) { std::filesystem::remove_all(r + "dir"); },
                    Change::Removed},
                   {[](const std::string& r) { makeFolder(r + "dir"); }, Change::None},
                   {[](const std::string& r) { writeFile(r + "dir/live.frag", "b"); },
                    Change::Written}}}),
    [](const testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.label); });

}  // namespace
