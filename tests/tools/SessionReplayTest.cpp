#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BuiltPrograms.h"
#include "ChildProgram.h"
#include "HeadlessGL.h"
#include "PfmFile.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "XSession.h"
#include "ofAppGlutWindow.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

namespace fs = std::filesystem;

// Every this many frames both runs write the bounce map.
constexpr int kDumpEvery = 10;
constexpr double kWaitSeconds = 60;

std::string bouncePath(const std::string& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "/bounce-%05d.pfm", frame);
    return folder + name;
}

// The demo's own testApp in a GLUT window, writing its bounce map after the update of
// every tenth frame, as waterRender's --bounce-every does after each displayed frame (a
// frame's draw does not touch the map).
class DumpingDemo : public testApp {
public:
    DumpingDemo(DemoSettings settings, std::string folder)
        : testApp(std::move(settings)), folder_(std::move(folder)) {}

    void update() override {
        testApp::update();
        const int frame = static_cast<int>(ofGetFrameNum());
        if (frame % kDumpEvery != 0) return;
        ofFbo& map = water.inputBuffers[1];
        ofOutputFile file;
        std::string reason;
        if (!file.open(bouncePath(folder_, frame), reason) ||
            !writePfm(file.file(), static_cast<int>(map.getWidth()),
                      static_cast<int>(map.getHeight()), readTexels(map), reason) ||
            !file.commit(reason)) {
            std::fprintf(stderr, "bounce map of frame %d: %s\n", frame, reason.c_str());
            std::exit(3);
        }
    }

private:
    std::string folder_;
};

// The live run, as waterDemo PICTURE --fit cover --size 400x300 --record-session FILE
// starts it, with the bounce maps written beside. It ends on Escape, sent by the test.
const ChildRole liveDemo("session-live-demo", [] {
    DemoSettings settings;
    settings.picture = std::getenv("SESSION_PICTURE");
    settings.fit = ofFitMode::Cover;
    settings.width = 400;
    settings.height = 300;
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, 0);
    auto* app = new DumpingDemo(settings, std::getenv("SESSION_DUMPS"));
    std::string reason;
    if (!app->recordSession(std::getenv("SESSION_FILE"), reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 3;
    }
    ofRunApp(app);
    return 0;
});

class SessionReplayTest : public testing::Test {
protected:
    void SetUp() override {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps)";
        fs::create_directories(folder + "/live");
        fs::create_directories(folder + "/replayed");
        data.write("picture.png",
                   testPictures::makePng(testPictures::PngLayout::Rgb, 320, 300).file);
    }

    // Plays the session in a real window: the pointer moves along a path, a key is held
    // and the window is resized (the picture is fitted again and the water restarts).
    void playLiveSession() {
        PrivateXServer server;
        ASSERT_TRUE(server.ready());
        const std::unique_ptr<ChildProgram> demo = startChildRole(
            "session-live-demo",
            {"DISPLAY=" + server.name(), "SESSION_PICTURE=" + folder + "/picture.png",
             "SESSION_DUMPS=" + folder + "/live", "SESSION_FILE=" + folder + "/live.session"});
        const XWindowId window = server.waitForWindow("[0-9.e+-]+", kWaitSeconds);
        ASSERT_NE(window, 0u) << demo->standardError();
        ASSERT_TRUE(waitForFile(bouncePath(folder + "/live", kDumpEvery))) << demo->standardError();
        const std::string id = std::to_string(window);
        for (int step = 0; step <= 8; ++step) {
            EXPECT_TRUE(server.xdotool("mousemove --window " + id + " " +
                                       std::to_string(60 + 30 * step) + " " +
                                       std::to_string(80 + 15 * step)));
            pause(0.08);
        }
        EXPECT_TRUE(server.xdotool("keydown --window " + id + " b"));
        pause(0.2);
        EXPECT_TRUE(server.xdotool("keyup --window " + id + " b"));
        EXPECT_TRUE(server.xdotool("windowsize " + id + " 360 320"));
        ASSERT_TRUE(server.waitForSize(window, 360, 320, kWaitSeconds));
        pause(0.3);
        for (int step = 0; step <= 5; ++step) {
            EXPECT_TRUE(server.xdotool("mousemove --window " + id + " " +
                                       std::to_string(300 - 40 * step) + " 200"));
            pause(0.08);
        }
        pause(0.3);
        server.xdotool("key --window " + id + " Escape");
        ASSERT_TRUE(demo->waitForEnd(kWaitSeconds)) << "the demo did not end";
        ASSERT_TRUE(WIFEXITED(demo->waitStatus()));
        ASSERT_EQ(WEXITSTATUS(demo->waitStatus()), 0) << demo->standardError();
    }

    bool waitForFile(const std::string& path) const {
        for (const auto deadline = deadlineIn(kWaitSeconds);
             std::chrono::steady_clock::now() < deadline; pause(0.05)) {
            if (fs::exists(path)) return true;
        }
        return false;
    }

    const TemporaryDataFolder data{"session"};
    // The folder without its closing slash.
    const std::string folder = data.path().substr(0, data.path().size() - 1);
};

TEST_F(SessionReplayTest, AReplayedSessionGivesTheLiveBounceMapsValueForValue) {
    playLiveSession();
    if (HasFatalFailure()) return;
    const std::string command = builtProgram("waterRender") + " --replay " + folder +
                                "/live.session" + " --bounce-every " + std::to_string(kDumpEvery) +
                                " --bounce-dir " + folder + "/replayed 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    int compared = 0, rippled = 0;
    std::vector<int> sizes;
    for (int frame = 0; fs::exists(bouncePath(folder + "/live", frame)); frame += kDumpEvery) {
        PfmImage live, replayed;
        std::string reason;
        ASSERT_TRUE(readPfm(bouncePath(folder + "/live", frame), live, reason)) << reason;
        ASSERT_TRUE(readPfm(bouncePath(folder + "/replayed", frame), replayed, reason))
            << "frame " << frame << ": " << reason;
        ASSERT_EQ(replayed.width, live.width) << "frame " << frame;
        ASSERT_EQ(replayed.height, live.height) << "frame " << frame;
        // Bit for bit: the same program on the same GL with the same input per frame.
        ASSERT_EQ(replayed.rgb, live.rgb) << "frame " << frame;
        ++compared;
        sizes.push_back(live.width);
        for (size_t i = 0; i < live.rgb.size(); i += 3) {
            if (live.rgb[i] != 0 && (i / 3) % live.width > 40) {
                ++rippled;
                break;
            }
        }
    }
    // The comparison covered frames with ripples away from the corner, before and after
    // the resize.
    EXPECT_GE(compared, 3);
    EXPECT_GE(rippled, 2);
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 400), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 360), sizes.end());
}

// A session of the demo with the picture contained in a wider window and the pointer in
// the bars, where it paints nothing: only the events disturb the water.
std::string eventSession(const std::string& picture, const std::string& eventsAt) {
    std::string text = "kelvra-session 2\nsetting picture " + picture +
                       "\nsetting size 400x300\nsetting fit contain\nsetting fullscreen no\n"
                       "updates\n0 0 0,0 400x300 -\n";
    for (int frame = 0; frame <= 20; ++frame) {
        const std::string mark = "@" + std::to_string(frame) + ":";
        for (size_t at = eventsAt.find(mark); at != std::string::npos;
             at = eventsAt.find(mark, at + 1)) {
            const size_t start = at + mark.size();
            text += "event " + eventsAt.substr(start, eventsAt.find('\n', start) - start) + "\n";
        }
        text += std::to_string(frame) + " " + std::to_string(frame * 16667) + " 10,150 400x300 -\n";
    }
    return text + "end 22\n";
}

class SessionReplayEvents : public testing::Test {
protected:
    int replay(const std::string& name, const std::string& eventsAt) {
        std::ofstream(folder + name + ".session") << eventSession(picture, eventsAt);
        fs::create_directories(folder + name);
        const std::string command = builtProgram("waterRender") + " --replay " + folder + name +
                                    ".session --bounce-every 1 --bounce-dir " + folder + name +
                                    " 2>" + folder + name + ".errors";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<float> map(const std::string& name, int frame) {
        PfmImage image;
        std::string reason;
        EXPECT_TRUE(readPfm(bouncePath(folder + name, frame), image, reason)) << reason;
        return image.rgb;
    }
    static bool flat(const std::vector<float>& map) {
        return std::all_of(map.begin(), map.end(), [](float value) { return value == 0; });
    }

    const TemporaryDataFolder data{"session-events"};
    const std::string& folder = data.path();
    const std::string picture = data.write(
        "picture.png", testPictures::makePng(testPictures::PngLayout::Rgb, 320, 300).file);
};

// Each event acts right before the update after it: a drop starts ripples, a paused water
// keeps its field, a restart makes it flat.
TEST_F(SessionReplayEvents, EachEventActsRightBeforeItsUpdate) {
    ASSERT_EQ(replay("events",
                     "@5:drop 200 150 6 0.5\n@12:param paused 1\n"
                     "@15:param paused 0\n@15:restart\n"),
              0);
    EXPECT_TRUE(flat(map("events", 4)));
    EXPECT_FALSE(flat(map("events", 5)));
    EXPECT_NE(map("events", 11), map("events", 10));
    EXPECT_EQ(map("events", 12), map("events", 11));
    EXPECT_FALSE(flat(map("events", 14)));
    EXPECT_TRUE(flat(map("events", 15)));
}

TEST_F(SessionReplayEvents, AParameterTheWaterDoesNotTakeFailsTheReplay) {
    EXPECT_EQ(replay("unknown", "@3:param sparkle 1\n"), 2);
    std::ifstream in(folder + "unknown.errors");
    const std::string errors{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(errors.find("sparkle"), std::string::npos) << errors;
}

}  // namespace
