#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltPrograms.h"
#include "ChildProgram.h"

namespace {

// Runs that end by themselves take a few seconds at these sizes; the bound only keeps a
// broken run from hanging the suite.
constexpr double kRunSeconds = 120;

std::string waterBench() {
    return builtProgram("waterBench");
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file under /proc of a process that may end while it is read: its read then fails with
// ESRCH, which a std::filebuf reports by throwing. A process gone reads as empty.
std::string processFileText(pid_t pid, const char* name) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return "";
    std::string text;
    char chunk[4096];
    for (ssize_t got; (got = read(file, chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    close(file);
    return text;
}

// The JSON line of one row ("" when there is none): the bench writes one object a line.
std::string jsonRowOf(const std::string& json, const std::string& path) {
    std::istringstream lines(json);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"path\": \"" + path + "\"") != std::string::npos) return line;
    }
    return "";
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

// The process ids whose parent is `parent`.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const std::string& name : entriesOf("/proc")) {
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::istringstream stat(processFileText(static_cast<pid_t>(std::stol(name)), "stat"));
        std::string pid, command, state;
        pid_t parentOfIt = 0;
        // The command is in parentheses and has no spaces here ("(waterBench)" or "(exe)").
        if (stat >> pid >> command >> state >> parentOfIt && parentOfIt == parent) {
            children.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return children;
}

std::string commandLineOf(pid_t pid) {
    std::string line = processFileText(pid, "cmdline");
    for (char& c : line) c = c == '\0' ? ' ' : c;
    return line;
}

bool alive(pid_t pid) {
    const std::string state = processFileText(pid, "stat");
    // A zombie has ended; only its parent's wait is missing.
    const size_t closing = state.rfind(')');
    return !state.empty() && closing != std::string::npos && state[closing + 2] != 'Z';
}

class WaterBenchRun : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/waterBenchTest-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        temporary = folder + "/tmp";
        ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    // The bench with its temporary folders in the test's own temporary directory.
    ChildProgram start(const std::vector<std::string>& arguments,
                       std::vector<std::string> environment = {}) const {
        environment.push_back("TMPDIR=" + temporary);
        return ChildProgram(waterBench(), environment, arguments);
    }

    std::string folder, temporary;
};

// Every GL path fails when the GL offers only version 2.0, which the kit and the raw
// baseline cannot run on: the run says so in its status and in the JSON, row by row.
TEST_F(WaterBenchRun, FailedPathsFailTheRunAndKeepTheirReasonInTheJson) {
    const std::string json = folder + "/bench.json";
    ChildProgram bench = start({"--sizes", "16x8", "--frames", "1", "--json", json},
                               {"MESA_GL_VERSION_OVERRIDE=2.0"});
    ASSERT_TRUE(bench.waitForEnd(kRunSeconds));
    ASSERT_TRUE(WIFEXITED(bench.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(bench.waitStatus()), 1);
    const std::string written = fileText(json);
    for (const char* path : {"kit-update", "kit-frame", "raw-gl-update"}) {
        const std::string row = jsonRowOf(written, path);
        EXPECT_NE(row.find("\"error\": \""), std::string::npos) << path << ": " << row;
        EXPECT_EQ(row.find("median_ms"), std::string::npos) << path << ": " << row;
        EXPECT_NE(bench.standardError().find(std::string(path) + " failed: "), std::string::npos);
    }
    EXPECT_NE(jsonRowOf(written, "cpu-1").find("median_ms"), std::string::npos);
}

TEST_F(WaterBenchRun, RefusesSizesTheGlCannotHoldBeforeMeasuring) {
    ChildProgram bench = start({"--sizes", "64x48,16385x8", "--frames", "1"});
    ASSERT_TRUE(bench.waitForEnd(kRunSeconds));
    ASSERT_TRUE(WIFEXITED(bench.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(bench.waitStatus()), 1);
    EXPECT_NE(bench.standardError().find("16385x8 is larger than the GL's largest"),
              std::string::npos)
        << bench.standardError();
    EXPECT_EQ(bench.standardError().find("round 1"), std::string::npos) << "it measured";
    EXPECT_EQ(bench.standardOutput(), "");
}

// llvmpipe runs no more than its own largest count of threads: a GL path asked for more
// is refused before anything is measured, not after every round.
TEST_F(WaterBenchRun, RefusesMoreThreadsThanTheGlRunsBeforeMeasuring) {
    ChildProgram bench =
        start({"--sizes", "16x8", "--frames", "1", "--paths", "kit-update", "--threads", "1000"});
    ASSERT_TRUE(bench.waitForEnd(kRunSeconds));
    ASSERT_TRUE(WIFEXITED(bench.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(bench.waitStatus()), 1);
    EXPECT_NE(bench.standardError().find("--threads 1000: llvmpipe runs"), std::string::npos)
        << bench.standardError();
    EXPECT_EQ(bench.standardError().find("round 1"), std::string::npos) << "it measured";
}

TEST_F(WaterBenchRun, RefusesTwoOutputsOnOneFile) {
    for (const char* option : {"--plot", "--markdown"}) {
        ChildProgram bench = start({"--sizes", "16x8", "--frames", "1", "--json", folder + "/out",
                                    option, folder + "/./out"});
        ASSERT_TRUE(bench.waitForEnd(kRunSeconds));
        ASSERT_TRUE(WIFEXITED(bench.waitStatus()));
        EXPECT_EQ(WEXITSTATUS(bench.waitStatus()), 2) << option;
        EXPECT_NE(bench.standardError().find("both write"), std::string::npos)
            << bench.standardError();
        EXPECT_EQ(fileText(folder + "/out"), "") << option;
    }
}

// Each GL path checks the size for itself too, the raw-GL baseline like the kit's paths.
class WaterBenchGlPath : public WaterBenchRun, public testing::WithParamInterface<const char*> {};

TEST_P(WaterBenchGlPath, RefusesASizeBeyondTheGlWithTheReason) {
    ChildProgram child = start({"--child", GetParam(), "--sizes", "16385x8", "--frames", "1"});
    ASSERT_TRUE(child.waitForEnd(kRunSeconds));
    ASSERT_TRUE(WIFEXITED(child.waitStatus()));
    EXPECT_NE(WEXITSTATUS(child.waitStatus()), 0);
    EXPECT_NE(child.standardOutput().find("FAILED 16385x8 is larger than the GL's largest"),
              std::string::npos)
        << child.standardOutput();
}

INSTANTIATE_TEST_SUITE_P(Paths, WaterBenchGlPath,
                         testing::Values("kit-update", "kit-frame", "raw-gl-update"));

TEST_F(WaterBenchRun, OutputThatCannotBeWrittenFailsBeforeMeasuring) {
    for (const char* option : {"--json", "--plot", "--markdown"}) {
        ChildProgram bench =
            start({"--sizes", "16x8", "--frames", "1", option, folder + "/missing/out"});
        ASSERT_TRUE(bench.waitForEnd(kRunSeconds));
        ASSERT_TRUE(WIFEXITED(bench.waitStatus()));
        EXPECT_EQ(WEXITSTATUS(bench.waitStatus()), 1) << option;
        EXPECT_NE(bench.standardError().find("No such file or directory"), std::string::npos)
            << option << ": " << bench.standardError();
        EXPECT_EQ(bench.standardError().find("round 1"), std::string::npos) << option;
    }
}

// How a run is ended from outside while a measuring process runs.
struct Ending {
    const char* name;
    void (*end)(pid_t bench, pid_t child);
    int signal;  // the one the bench's status reports
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

// Waits until the bench runs a live child measuring the demo's frame and has its folder in
// the temporary directory; gives the child, or 0.
pid_t waitForMeasuringChild(ChildProgram& bench, const std::string& temporary) {
    const auto deadline = deadlineIn(kRunSeconds);
    while (std::chrono::steady_clock::now() < deadline && bench.running()) {
        for (const pid_t child : childrenOf(bench.pid())) {
            const bool measuring =
                commandLineOf(child).find("--child kit-frame") != std::string::npos;
            if (measuring && alive(child) && !entriesOf(temporary).empty()) return child;
        }
        pause(0.02);
    }
    return 0;
}

class WaterBenchEnding : public WaterBenchRun, public testing::WithParamInterface<Ending> {};

// The demo's frame path writes its picture into the bench's folder; whatever ends the run,
// neither the measuring process nor the folder outlives it.
TEST_P(WaterBenchEnding, LeavesNoProcessAndNoFolderBehind) {
    ChildProgram bench = start({"--sizes", "64x48", "--frames", "100000", "--paths", "kit-frame"});
    const pid_t child = waitForMeasuringChild(bench, temporary);
    ASSERT_NE(child, 0) << bench.standardError();
    GetParam().end(bench.pid(), child);
    ASSERT_TRUE(bench.waitForEnd(30)) << "the bench did not end";
    for (int polls = 0; polls < 250 && alive(child); ++polls) pause(0.02);
    EXPECT_FALSE(alive(child)) << "the measuring process outlived the bench";
    EXPECT_EQ(entriesOf(temporary), std::vector<std::string>{});
    ASSERT_TRUE(WIFEXITED(bench.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(bench.waitStatus()), 128 + GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WaterBenchEnding,
    testing::Values(
        Ending{"TerminateTheBench", [](pid_t bench, pid_t) { kill(bench, SIGTERM); }, SIGTERM},
        // A terminal's Ctrl-C reaches every process in the foreground group.
        Ending{"InterruptBoth",
               [](pid_t bench, pid_t child) {
                   kill(bench, SIGINT);
                   kill(child, SIGINT);
               },
               SIGINT},
        Ending{"HangUpTheBench", [](pid_t bench, pid_t) { kill(bench, SIGHUP); }, SIGHUP}),
    [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

// A measuring process that dies fails its path with the reason, and the run still ends
// cleanly. SIGKILL stands for the crash (or the kernel's out-of-memory killer): unlike
// SIGSEGV no sanitizer's handler can turn it into an ordinary exit.
TEST_F(WaterBenchRun, ACrashedMeasuringProcessFailsItsPathAndLeavesNoFolder) {
    const std::string json = folder + "/bench.json";
    ChildProgram bench =
        start({"--sizes", "64x48", "--frames", "100000", "--paths", "kit-frame", "--json", json});
    for (int round = 0; round < 3; ++round) {
        const pid_t child = waitForMeasuringChild(bench, temporary);
        ASSERT_NE(child, 0) << bench.standardError();
        kill(child, SIGKILL);
        for (int polls = 0; polls < 250 && alive(child); ++polls) pause(0.02);
    }
    ASSERT_TRUE(bench.waitForEnd(kRunSeconds));
    ASSERT_TRUE(WIFEXITED(bench.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(bench.waitStatus()), 1);
    EXPECT_NE(jsonRowOf(fileText(json), "kit-frame").find("killed by signal 9"), std::string::npos)
        << fileText(json);
    EXPECT_EQ(entriesOf(temporary), std::vector<std::string>{});
}

// The GL runs on as many llvmpipe threads as asked for (the bench checks the child's count
// and fails the path otherwise), each count in rows of its own.
TEST_F(WaterBenchRun, ThreadCountsReachTheGlAndTheCpuModel) {
    const std::string json = folder + "/bench.json";
    ChildProgram bench = start({"--sizes", "16x8", "--frames", "1", "--threads", "1,3", "--paths",
                                "kit-update,cpu-all", "--json", json});
    ASSERT_TRUE(bench.waitForEnd(kRunSeconds));
    ASSERT_TRUE(WIFEXITED(bench.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(bench.waitStatus()), 0) << bench.standardError();
    const std::string written = fileText(json);
    for (const char* threads : {"1", "3"}) {
        for (const char* path : {"kit-update", "cpu-all"}) {
            const std::string row = "\"path\": \"" + std::string(path) +
                                    "\", \"threads\": " + threads + ", \"median_ms\": ";
            EXPECT_NE(written.find(row), std::string::npos) << row << " in " << written;
        }
    }
}

// A resolution given adds the demo's frame with the field at that size to the paths named.
TEST_F(WaterBenchRun, AResolutionMeasuresTheFrameWithAReducedField) {
    const std::string json = folder + "/bench.json";
    ChildProgram bench = start({"--sizes", "16x8", "--frames", "1", "--paths", "cpu-1",
                                "--resolution", "0.5", "--json", json});
    ASSERT_TRUE(bench.waitForEnd(kRunSeconds));
    ASSERT_TRUE(WIFEXITED(bench.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(bench.waitStatus()), 0) << bench.standardError();
    EXPECT_NE(jsonRowOf(fileText(json), "kit-frame-half").find("median_ms"), std::string::npos)
        << fileText(json);
}

// The per-pass rows, the chart and the Markdown tables come from one run, and only the
// finished files are left.
TEST_F(WaterBenchRun, PassesPlotAndMarkdown) {
    const std::string json = folder + "/bench.json", plot = folder + "/bench.svg",
                      markdown = folder + "/bench.md";
    ChildProgram bench =
        start({"--sizes", "16x8", "--frames", "2", "--passes", "--paths", "kit-update,kit-passes",
               "--json", json, "--plot", plot, "--markdown", markdown});
    ASSERT_TRUE(bench.waitForEnd(kRunSeconds));
    ASSERT_TRUE(WIFEXITED(bench.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(bench.waitStatus()), 0) << bench.standardError();
    const std::string written = fileText(json);
    for (const char* row : {"kit-update", "pass:simulation", "pass:render", "pass:window-draw"}) {
        EXPECT_NE(jsonRowOf(written, row).find("median_ms"), std::string::npos) << row;
        EXPECT_NE(fileText(plot).find(std::string(">") + row + "<"), std::string::npos) << row;
    }
    const std::string tables = fileText(markdown);
    EXPECT_EQ(tables.rfind("Made by `waterBench --sizes 16x8", 0), 0u) << tables;
    EXPECT_NE(tables.find(bench.standardOutput()), std::string::npos)
        << "the Markdown file holds the tables the run printed";
    EXPECT_EQ(entriesOf(folder).size(), 4u) << "the three outputs and the temporary directory";
}

}  // namespace
