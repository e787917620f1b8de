#include <gtest/gtest.h>
#include <lo/lo.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "BuiltPrograms.h"
#include "HeadlessGL.h"
#include "KelvraOscReceiver.h"
#include "PfmFile.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

constexpr int kFrames = 24;

std::string bouncePath(const std::string& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/bounce-%05d.pfm", frame);
    return folder + name;
}

// The demo run here on the headless window with an OSC receiver and a session recorded;
// the test sends its messages after some frames, so the next update takes them.
class DemoOscRun : public testing::Test {
protected:
    DemoOscRun() { headlessWindow(); }
    void TearDown() override { resetKitState(); }

    void runLive(const std::function<void(int frame, lo_address to)>& send, uint32_t rainSeed = 0) {
        ofAppHeadlessWindow& window = headlessWindow();
        resetKitState();
        window.clearRunSettings();
        ofSetupOpenGL(&window, 1024, 768, 0);
        window.setFixedTimeStep(1.0 / 60);
        window.setFrameCount(kFrames);
        DemoSettings settings;
        settings.picture = picture;
        settings.width = 320;
        settings.height = 240;
        settings.rainSeed = rainSeed;
        auto receiver = std::make_unique<KelvraOscReceiver>();
        std::string reason;
        ASSERT_TRUE(receiver->open("127.0.0.1", 0, reason)) << reason;
        const std::string port = std::to_string(receiver->getPort());
        lo_address to = lo_address_new("127.0.0.1", port.c_str());
        auto* app = new testApp(settings);
        ASSERT_TRUE(app->recordSession(folder + "live.session", reason)) << reason;
        app->listenForOsc(std::move(receiver));
        window.setAfterDisplay([&](int frame) {
            live.push_back(readTexels(app->water.inputBuffers[1]));
            send(frame, to);
        });
        ofRunApp(app);
        window.clearRunSettings();
        lo_address_free(to);
    }

    // waterRender --replay of the recorded session gives every live bounce map bit for bit.
    void expectTheReplayGivesTheLiveFrames() {
        std::filesystem::create_directories(folder + "replayed");
        const std::string command = builtProgram("waterRender") + " --replay " + folder +
                                    "live.session --bounce-every 1 --bounce-dir " + folder +
                                    "replayed 2>/dev/null >/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        for (int frame = 0; frame < kFrames; ++frame) {
            PfmImage replayed;
            std::string reason;
            ASSERT_TRUE(readPfm(bouncePath(folder + "replayed", frame), replayed, reason))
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

    std::string sessionText() const {
        std::ifstream in(folder + "live.session");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    const TemporaryDataFolder data{"demo-osc"};
    const std::string& folder = data.path();
    const std::string picture = data.write(
        "picture.png", testPictures::makePng(testPictures::PngLayout::Rgb, 200, 150).file);
    std::vector<std::vector<float>> live;
};

// Messages change the water as the session's events do, so the replay of the recorded
// session gives every bounce map bit for bit; packets the demo does not take change nothing.
TEST_F(DemoOscRun, MessagesChangeTheWaterAndTheSessionReplaysThemBitForBit) {
    runLive([](int frame, lo_address to) {
        if (frame == 2) {
            lo_send(to, "/water/drop", "ffff", 120.f, 80.f, 7.f, 0.8f);
            lo_send(to, "/water/damping", "f", 0.9f);
            lo_send(to, "/param/brushGrey", "i", 40);
            lo_send(to, "/water/nonsense", "f", 1.f);
            lo_send(to, "/param/brushGrey", "s", "grey");
        }
        if (frame == 8) lo_send(to, "/pause", "");
        if (frame == 11) lo_send(to, "/pause", "");
        if (frame == 12) lo_send(to, "/water/rain", "f", 0.5f);
        if (frame == 18) lo_send(to, "/restart", "");
    });
    ASSERT_EQ(live.size(), static_cast<size_t>(kFrames));
    const std::string session = sessionText();
    for (const char* event :
         {"event drop 120 80 7 0.800000012\n", "event param damping 0.899999976\n",
          "event param brushGrey 40\n", "event param paused 1\n", "event param paused 0\n",
          "event param rainRate 0.5\n", "event restart\n"}) {
        EXPECT_NE(session.find(event), std::string::npos) << event << " in\n" << session;
    }
    EXPECT_EQ(session.find("nonsense"), std::string::npos);
    EXPECT_NE(live[4], live[2]) << "the drop spreads";
    EXPECT_EQ(live[10], live[9]) << "paused";

    expectTheReplayGivesTheLiveFrames();
}

// Numbers no float holds are refused before they become events: a drop of nan, inf or a
// double of 1e300 ended a demo recording its session. It runs on, the session holds its end
// and the replay still gives every frame.
TEST_F(DemoOscRun, NumbersThatAreNotFiniteNeverEndARecordedPerformance) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    runLive([nan](int frame, lo_address to) {
        if (frame == 2) {
            lo_send(to, "/water/drop", "ffff", nan, nan, nan, nan);
            lo_send(to, "/water/drop", "ffff", 10.f, 10.f, std::numeric_limits<float>::infinity(),
                    0.5f);
            lo_send(to, "/water/drop", "dddd", 1e300, 10.0, 5.0, 0.5);
            lo_send(to, "/param/damping", "f", nan);
            lo_send(to, "/water/drop", "ffff", 120.f, 80.f, 7.f, 0.8f);
        }
    });
    ASSERT_EQ(live.size(), static_cast<size_t>(kFrames));
    const std::string session = sessionText();
    EXPECT_NE(session.find("event drop 120 80 7 0.800000012\n"), std::string::npos) << session;
    EXPECT_EQ(session.find("nan"), std::string::npos) << session;
    EXPECT_EQ(session.find("inf"), std::string::npos) << session;
    expectTheReplayGivesTheLiveFrames();
}

// The demo's rain seed goes into the session and the replay rains from it: the places
// another seed gives differ, and the replay's are the live ones.
TEST_F(DemoOscRun, TheRainSeedIsRecordedAndTheReplayRainsFromIt) {
    const auto rain = [](int frame, lo_address to) {
        if (frame == 1) lo_send(to, "/water/rain", "f", 2.f);
    };
    runLive(rain);
    const std::vector<float> lastOfSeedZero = live.back();
    live.clear();
    runLive(rain, 7);
    EXPECT_NE(sessionText().find("setting rain-seed 7\n"), std::string::npos) << sessionText();
    EXPECT_NE(live.back(), lastOfSeedZero) << "the seed does not change where the rain falls";
    expectTheReplayGivesTheLiveFrames();
}

}  // namespace

namespace {

TEST(DemoOscPort, APortInUseIsOneLineAndStatusTwoBeforeAnyWindow) {
    KelvraOscReceiver holder;
    std::string reason;
    ASSERT_TRUE(holder.open("127.0.0.1", 0, reason)) << reason;
    const TemporaryDataFolder data{"demo-osc-port"};
    const std::string errors = data.path() + "errors.txt";
    const std::string port = std::to_string(holder.getPort());
    // No display is given: the demo must stop before it would open its window.
    const std::string command =
        "env -u DISPLAY " + builtProgram("waterDemo") + " --osc " + port + " 2>" + errors;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream in(errors);
    const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(said, "waterDemo: --osc " + port + ": cannot listen on 127.0.0.1:" + port +
                        ": the port is in use\n");
}

}  // namespace
