/*
 * Tests that ofOutputFile replaces its target only when commit succeeds, and otherwise leaves the
 * target as it was with no temporary behind. The order is open, write through file(), then commit;
 * dropping the object or exiting before commit gives the write up. Most tests compare the target's
 * contents and the folder's list of names before and after, since a stray temporary would show in
 * that list. The last part checks ofIsSameFile on links, dotted paths and names that do not exist.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "TemporaryDataFolder.h"
#include "ofOutputFile.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::string& path, const std::string& text) {
    // The stream is a temporary and closes with the statement, so the text is on disk before the
    // next step.
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted to be comparable with a
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

bool writeAndCommit(const std::string& path, const std::string& text, std::string& reason) {
    ofOutputFile file;
    // After a failed open there is no stream to write to, so this returns before file() is used.
    // The reason from open or from commit is handed on to the caller.
    if (!file.open(path, reason)) return false;
    std::fputs(text.c_str(), file.file());
    return file.commit(reason);
}

TEST(OutputFile, TheTargetChangesOnlyAtCommitAndKeepsItsMode) {
    TemporaryDataFolder folder("output-file");
    const std::string target = folder.path() + "picture.png";
    writeText(target, "old");
    // Sets a mode explicitly, so the result does not depend on the umask. The final check finds
    // 0640 again, although the contents have been replaced.
    chmod(target.c_str(), 0640);
    ofOutputFile file;
    std::string reason;
    ASSERT_TRUE(file.open(target, reason)) << reason;
    std::fputs("new", file.file());
    // Pushes the text out of the stdio buffer. Without this the target could look unchanged simply
    // because nothing had been written yet.
    std::fflush(file.file());
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(namesIn(folder.path()).size(), 2u) << "the temporary sits beside the target";
    ASSERT_TRUE(file.commit(reason)) << reason;
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"picture.png"});
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The mask drops the file-type bits that st_mode also holds and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(OutputFile, ADroppedFileLeavesTheTargetAndNoTemporary) {
    TemporaryDataFolder folder("output-file");
    const std::string target = folder.path() + "kept.gif";
    writeText(target, "precious");
    {
        // The inner block ends the object's life without a commit. Its destructor has to discard
        // the half-written file before the folder is examined below.
        ofOutputFile file;
        std::string reason;
        ASSERT_TRUE(file.open(target, reason)) << reason;
        std::fputs("half a frame", file.file());
    }
    EXPECT_EQ(contents(target), "precious");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"kept.gif"});
}

TEST(OutputFile, ALinkStaysALinkToTheReplacedFile) {
    TemporaryDataFolder folder("output-file");
    const std::string file = folder.path() + "real.png", link = folder.path() + "link.png";
    writeText(file, "old");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    std::string reason;
    ASSERT_TRUE(writeAndCommit(link, "new", reason)) << reason;
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it and report the regular file. A
    // rename straight onto the link's name would have turned it into a regular file, leaving "old"
    // in real.png.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(contents(file), "new");
}

struct RefusedTarget {
    const char* name;
    std::string path;
    const char* reasonMentions;
};

void PrintTo(const RefusedTarget& target, std::ostream* out) {
    *out << target.name;
}

class OutputFileRefuses : public testing::TestWithParam<RefusedTarget> {};

// Anything but a regular file would be removed by a failed rename-into-place, or cannot
// take one: it is refused before a byte is written, and stays as it was.
TEST_P(OutputFileRefuses, WithAReasonAndLeavesTheTargetAsItWas) {
    struct stat before {};
    // Whether the target existed is recorded first, because two of the cases name nothing that
    // exists, and the refused write must not create it either.
    const bool existed = stat(GetParam().path.c_str(), &before) == 0;
    std::string reason;
    EXPECT_FALSE(writeAndCommit(GetParam().path, "x", reason));
    EXPECT_NE(reason.find(GetParam().reasonMentions), std::string::npos) << reason;
    struct stat after {};
    EXPECT_EQ(stat(GetParam().path.c_str(), &after) == 0, existed);
    if (existed) {
        // st_mode holds the file type as well as the permissions, so this also notices a device or
        // folder that was replaced by a regular file.
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, OutputFileRefuses,
    testing::Values(RefusedTarget{"Device", "/dev/null", "not a regular file"},
                    RefusedTarget{"Folder", "/tmp", "folder"},
                    RefusedTarget{"MissingFolder", "/nonexistent-folder/x.png", "No such file"},
                    RefusedTarget{"EmptyName", "", "empty"}),
    [](const testing::TestParamInfo<RefusedTarget>& info) { return std::string(info.param.name); });

// SIGINT and SIGTERM end a kit program through exit(), which skips the destructors of
// the objects on the stack: what they were writing must not stay behind.
const ChildRole exitWhileWriting("output-file-exit", [] {
    // Runs in the child process that the next test starts, with the target's path passed in the
    // environment. If open fails the role returns 1, which the parent can tell from the 7 that
    // shows the write was under way.
    static std::string reason;
    static auto* file = new ofOutputFile;  // never destroyed: exit() comes first
    if (!file->open(std::getenv("OUTPUT_FILE_TARGET"), reason)) return 1;
    std::fputs("unfinished", file->file());
    // exit() runs the atexit handlers and the destructors of static objects, but not that of the
    // heap object. Removing the temporary therefore has to be arranged through one of those and
    // cannot rely on ~ofOutputFile.
    std::exit(7);
});

TEST(OutputFile, AnExitWhileWritingLeavesNeitherATemporaryNorAChangedTarget) {
    TemporaryDataFolder folder("output-file");
    const std::string target = folder.path() + "out.png";
    writeText(target, "old");
    const ChildResult child = runChildRole("output-file-exit", {"OUTPUT_FILE_TARGET=" + target});
    // A child killed by a signal has no exit status to compare, so this is settled first.
    ASSERT_TRUE(child.exitedNormally);
    EXPECT_EQ(child.exitStatus, 7);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"out.png"});
    EXPECT_EQ(contents(target), "old");
}

// Names are given relative to the folder; "@" names a file that is made first.
struct SameFileCase {
    const char* label;
    const char* first;
    const char* second;
    bool same;
};

void PrintTo(const SameFileCase& sameFileCase, std::ostream* out) {
    *out << sameFileCase.label;
}

class SameFile : public testing::TestWithParam<SameFileCase> {};

TEST_P(SameFile, ComparesTheFilesNotTheNames) {
    TemporaryDataFolder folder("same-file");
    const std::string& root = folder.path();
    writeText(root + "/a", "a");
    writeText(root + "/b", "b");
    // The folder ends up with the files a and b, the folder sub, a symbolic and a hard link to a,
    // and a symbolic link to sub. The names c and d are never created, which is what makes them
    // the missing ones in the table.
    ASSERT_EQ(mkdir((root + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(symlink((root + "/a").c_str(), (root + "/link").c_str()), 0);
    ASSERT_EQ(link((root + "/a").c_str(), (root + "/hard").c_str()), 0);
    ASSERT_EQ(symlink((root + "/sub").c_str(), (root + "/sublink").c_str()), 0);
    EXPECT_EQ(ofIsSameFile(root + "/" + GetParam().first, root + "/" + GetParam().second),
              GetParam().same);
}

// A missing file cannot be identified by itself, only by its folder and last name: sublink/c and
// sub/c match because both folders are sub. Two names do not count as the same merely because
// neither exists, as sub/c and sub/d show.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameFile,
    testing::Values(SameFileCase{"OneName", "a", "a", true},
                    SameFileCase{"DotSegments", "a", "sub/../a", true},
                    SameFileCase{"SymbolicLink", "link", "a", true},
                    SameFileCase{"HardLink", "hard", "a", true},
                    SameFileCase{"TwoFiles", "a", "b", false},
                    SameFileCase{"MissingAndExisting", "c", "a", false},
                    SameFileCase{"MissingThroughALink", "sublink/c", "sub/c", true},
                    SameFileCase{"TwoMissing", "sub/c", "sub/d", false}),
    [](const testing::TestParamInfo<SameFileCase>& info) { return std::string(info.param.label); });

}  // namespace
