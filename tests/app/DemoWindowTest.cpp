#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DemoRun.h"
#include "WindowCloseRequest.h"
#include "graphics/ofImageDecoder.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Every wait in these tests is bounded; a loaded machine (llvmpipe shares the cores with
// the other tests) can take seconds to show the first frame, never this long.
constexpr auto kPatience = 30s;

// A display of its own for each test, so window tests can run side by side: the server
// picks a free number itself and tells it through a pipe.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "1024x768x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        name = readDisplayNumber(fds[0]);
        close(fds[0]);
    }
    ~VirtualDisplay() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when the server did not come up.
    const std::string& getName() const { return name; }

private:
    static std::string readDisplayNumber(int fd) {
        std::string number;
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            pollfd readable{fd, POLLIN, 0};
            if (poll(&readable, 1, 100) <= 0) continue;
            char c = 0;
            if (read(fd, &c, 1) != 1) break;
            if (c == '\n') return ":" + number;
            number += c;
        }
        return "";
    }

    pid_t pid = -1;
    std::string name;
};

// The real demo program, started as a person starts it, on the given display.
class DemoProcess {
public:
    explicit DemoProcess(const std::string& display) {
        pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            execl(WATER_DEMO_PATH, WATER_DEMO_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~DemoProcess() {
        if (!finished && pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    // The wait status once the process has ended, or nothing if it is still running after
    // `patience`.
    std::optional<int> waitForExit(std::chrono::milliseconds patience) {
        const auto deadline = Clock::now() + patience;
        do {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                finished = true;
                return status;
            }
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < deadline);
        return std::nullopt;
    }

private:
    pid_t pid = -1;
    bool finished = false;
};

// Standard output of a command line, run with DISPLAY set to the test's display.
std::string commandOutput(const std::string& display, const std::string& command) {
    const std::string line = "DISPLAY=" + display + " timeout 20 " + command + " 2>/dev/null";
    std::string output;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> chunk;
    size_t count = 0;
    while ((count = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        output.append(chunk.data(), count);
    pclose(pipe);
    return output;
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

class DemoWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
        display.emplace();
        ASSERT_FALSE(display->getName().empty()) << "Xvfb did not start";
        demo.emplace(display->getName());
        window = findWindow();
        ASSERT_FALSE(window.empty()) << "the demo's window did not appear";
        // Without a window manager the window keeps GLUT's default position, one pixel
        // off the screen's top-left corner, and screenshots clip that row and column.
        run("xdotool windowmove " + window + " 0 0");
        // The first frames of a fresh window are the slowest; let the loop get going.
        std::this_thread::sleep_for(500ms);
    }
    void TearDown() override {
        demo.reset();
        display.reset();
    }

    std::string run(const std::string& command) {
        return commandOutput(display->getName(), command);
    }

    // The title is the frame rate, so a number names the demo's window; the display is the
    // test's own. GLUT sets no _NET_WM_PID to look it up by.
    std::string findWindow() {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            const std::string found =
                firstLine(run("xdotool search --onlyvisible --name '^[0-9.e+-]+$'"));
            if (!found.empty()) return found;
            std::this_thread::sleep_for(100ms);
        }
        return "";
    }

    ofDecodedImage screenshot() {
        const std::string png = run("sh -c 'xwd -silent -id " + window + " | convert xwd:- png:-'");
        ofDecodedImage image;
        std::string reason;
        ofDecodeImage(reinterpret_cast<const unsigned char*>(png.data()), png.size(), "shot.png",
                      ofDecodeLimits{}, image, reason);
        EXPECT_TRUE(reason.empty()) << reason;
        return image;
    }

    void movePointer(int x, int y) {
        run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
            std::to_string(y));
    }

    void askWindowToClose() {
        ASSERT_TRUE(sendWindowCloseRequest(display->getName(), std::stoul(window)));
    }

    void expectCleanExit() {
        const std::optional<int> status = demo->waitForExit(kPatience);
        ASSERT_TRUE(status.has_value()) << "the demo is still running";
        EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status);
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }

    std::optional<VirtualDisplay> display;
    std::optional<DemoProcess> demo;
    std::string window;
};

const unsigned char* pixelOf(const ofDecodedImage& image, int x, int y) {
    return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
}

bool samePixel(const ofDecodedImage& a, const ofDecodedImage& b, int x, int y) {
    const unsigned char *p = pixelOf(a, x, y), *q = pixelOf(b, x, y);
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

struct Box {
    int left, top, right, bottom;
};

int changedPixels(const ofDecodedImage& before, const ofDecodedImage& after, Box box) {
    int changed = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) changed += !samePixel(before, after, x, y);
    }
    return changed;
}

// How many pixels of the text's glyphs are white on screen, out of how many there are.
std::pair<int, int> whiteTextPixels(const ofDecodedImage& shot, const std::string& text) {
    const std::vector<bool> covered = textCoverage(text, 15, 15);
    int white = 0, total = 0;
    for (int y = 0; y < kDemoHeight; ++y) {
        for (int x = 0; x < kDemoWidth; ++x) {
            if (!covered[static_cast<size_t>(y) * kDemoWidth + x]) continue;
            const unsigned char* p = pixelOf(shot, x, y);
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
            ++total;
        }
    }
    return {white, total};
}

TEST_F(DemoWindowTest, TheWindowIs640x480AndItsTitleIsTheFrameRate) {
    const ofDecodedImage shot = screenshot();
    EXPECT_EQ(shot.width, kDemoWidth);
    EXPECT_EQ(shot.height, kDemoHeight);
    const std::string title = firstLine(run("xdotool getwindowname " + window));
    char* end = nullptr;
    const double rate = std::strtod(title.c_str(), &end);
    EXPECT_EQ(end, title.c_str() + title.size()) << title;
    EXPECT_GT(rate, 0) << title;
}

TEST_F(DemoWindowTest, RipplesAppearWhereThePointerWentAndNowhereElse) {
    const ofDecodedImage before = screenshot();
    for (int x = 380; x <= 460; x += 20) {
        movePointer(x, 300);
        std::this_thread::sleep_for(60ms);
    }
    std::this_thread::sleep_for(300ms);
    const ofDecodedImage after = screenshot();
    ASSERT_EQ(before.width, kDemoWidth);
    ASSERT_EQ(after.width, kDemoWidth);

    // Around the path the picture is bent; a corner far from both the path and the ripple
    // the brush starts at the origin with has not been reached in the test's second or two.
    const Box alongThePath{370, 285, 470, 315};
    const Box farAway{20, 330, 220, 470};
    EXPECT_GT(changedPixels(before, after, alongThePath), 500);
    EXPECT_EQ(changedPixels(before, after, farAway), 0);
}

TEST_F(DemoWindowTest, AHeldKeyShowsTheBounceMapAndItsHelpText) {
    const ofDecodedImage picture = screenshot();
    run("xdotool keydown --window " + window + " b");
    std::this_thread::sleep_for(400ms);
    const ofDecodedImage bounceMap = screenshot();
    run("xdotool keyup --window " + window + " b");
    std::this_thread::sleep_for(400ms);
    const ofDecodedImage pictureAgain = screenshot();
    ASSERT_EQ(bounceMap.width, kDemoWidth);

    // The bounce map is black where the water is still, which is nearly everywhere.
    int dark = 0;
    for (int y = 20; y < kDemoHeight; ++y) {
        for (int x = 0; x < kDemoWidth; ++x) {
            const unsigned char* p = pixelOf(bounceMap, x, y);
            dark += p[0] < 16 && p[1] < 16 && p[2] < 16;
        }
    }
    EXPECT_GT(dark, kDemoWidth * (kDemoHeight - 20) * 9 / 10);

    const auto [bounceWhite, bounceTotal] = whiteTextPixels(bounceMap, kBounceMapHelpText);
    EXPECT_EQ(bounceWhite, bounceTotal);
    for (const ofDecodedImage* shot : {&picture, &pictureAgain}) {
        const auto [white, total] = whiteTextPixels(*shot, kPictureHelpText);
        EXPECT_EQ(white, total);
        // Over the picture the longer text's glyphs beyond the shorter one are not all white.
        const auto [longWhite, longTotal] = whiteTextPixels(*shot, kBounceMapHelpText);
        EXPECT_LT(longWhite, longTotal);
    }
}

TEST_F(DemoWindowTest, EscapeEndsTheProgramWithStatus0) {
    run("xdotool key --window " + window + " Escape");
    expectCleanExit();
}

TEST_F(DemoWindowTest, ClosingTheWindowEndsTheProgramWithoutACrash) {
    askWindowToClose();
    expectCleanExit();
}

}  // namespace
