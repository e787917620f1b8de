#include <gtest/gtest.h>
#include <httplib.h>
#include <lo/lo.h>
#include <rtmidi/RtMidi.h>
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
#include "ChildProgram.h"
#include "DemoReplay.h"
#include "HeadlessGL.h"
#include "JackServer.h"
#include "KelvraOscQuery.h"
#include "KelvraOscReceiver.h"
#include "KelvraStageControls.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

constexpr int kFrames = 24;

std::vector<unsigned char> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// The demo run here on the headless window with an OSC receiver and a session recorded;
// the test sends its messages after some frames, so the next update takes them.
class DemoOscRun : public testing::Test {
protected:
    DemoOscRun() { headlessWindow(); }
    void TearDown() override { resetKitState(); }

    void runLive(const std::function<void(int frame, lo_address to)>& send, uint32_t rainSeed = 0,
                 std::unique_ptr<KelvraStageControls> stage = nullptr,
                 std::unique_ptr<KelvraOscQuery> query = nullptr) {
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
        settings.presetKeys = stage && stage->hasPresets();
        auto receiver = std::make_unique<KelvraOscReceiver>();
        std::string reason;
        ASSERT_TRUE(receiver->open("127.0.0.1", 0, reason)) << reason;
        const std::string port = std::to_string(receiver->getPort());
        lo_address to = lo_address_new("127.0.0.1", port.c_str());
        auto* app = new testApp(settings);
        ASSERT_TRUE(app->recordSession(folder + "live.session", reason)) << reason;
        app->listenForOsc(std::move(receiver));
        if (stage) app->useStage(std::move(stage));
        if (query) app->publishOscQuery(std::move(query));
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
        ASSERT_EQ(live.size(), static_cast<size_t>(kFrames));
        expectTheReplayGivesTheLiveBounceMaps(folder, live);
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

// A performer's MIDI controller through a real JACK port: a control change the map names
// moves damping, a note nothing maps drops water across the width as strong as its
// velocity, a program change and a note the map names recall presets, and OSC's /preset too.
// Each is recorded as the events it made, so the replay needs neither the controller nor the
// preset file and gives every bounce map bit for bit. A preset naming a parameter the water
// does not have says so once.
TEST_F(DemoOscRun, MidiAndPresetsChangeTheWaterAndTheSessionReplaysThemBitForBit) {
    JackServer jack;
    ASSERT_TRUE(jack.isRunning()) << "jackd -d dummy did not start";
    RtMidiOut controller(RtMidi::UNIX_JACK, "test-controller");
    controller.openVirtualPort("stage-knobs");
    const std::string map = data.write(
        "map.json", bytesOf(R"({"controls": [{"cc": 7, "parameter": "damping", "min": 0.5,
            "max": 0.9}, {"note": 36, "preset": 2}]})"));
    const std::string bank =
        data.write("bank.json", bytesOf(R"({"presets": {"1": {"parameters": {"brushGrey": [200]}},
            "2": {"parameters": {"damping": [0.95], "gone": [1]}}}})"));
    auto stage = std::make_unique<KelvraStageControls>("waterDemo");
    std::string reason;
    ASSERT_TRUE(stage->readMap(map, reason)) << reason;
    ASSERT_TRUE(stage->readPresets(bank, reason)) << reason;
    ASSERT_TRUE(stage->openMidi("stage-knobs", reason)) << reason;
    // A note off nothing maps is the demo's, and drops nothing.
    const std::vector<unsigned char> probe = {0x8F, 0, 0};
    KelvraStageControls::Handlers heard;
    bool probeHeard = false;
    heard.unmappedNote = [&probeHeard](const KelvraMidiMessage&) { probeHeard = true; };
    ASSERT_TRUE(JackServer::untilHeard([&] { controller.sendMessage(&probe); },
                                       [&] {
                                           stage->poll(KelvraParameters(), heard);
                                           return probeHeard;
                                       }))
        << "the ports never connected";

    const auto midi = [&controller](std::vector<unsigned char> message) {
        controller.sendMessage(&message);
    };
    testing::internal::CaptureStderr();
    runLive(
        [&](int frame, lo_address to) {
            if (frame == 2) {
                midi({0xB0, 7, 127});
                midi({0x90, 64, 127});
            }
            if (frame == 6) midi({0xC0, 0});
            if (frame == 10) midi({0x90, 36, 100});
            if (frame == 14) midi({0x99, 36, 100});
            if (frame == 18) lo_send(to, "/preset", "i", 1);
            // The controller's messages cross JACK's cycles before the next update looks.
            if (frame == 2 || frame == 6 || frame == 10 || frame == 14) pause(0.5);
        },
        0, std::move(stage));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(live.size(), static_cast<size_t>(kFrames));

    const std::string session = sessionText();
    // 64.5 / 128 of the 200-pixel water, in the middle of its 150 rows, with the brush's
    // radius, at full strength.
    for (const char* event : {"event param damping 0.899999976\n", "event drop 100.78125 75 5 1\n",
                              "event param brushGrey 200\n", "event param damping 0.949999988\n"}) {
        EXPECT_NE(session.find(event), std::string::npos) << event << " in\n" << session;
    }
    const std::string missing = "waterDemo: preset 2 names parameters there are no longer: gone\n";
    EXPECT_NE(said.find(missing), std::string::npos) << said;
    EXPECT_EQ(said.find(missing), said.rfind(missing)) << "told once: " << said;
    EXPECT_NE(session.find("setting preset-keys yes\n"), std::string::npos) << session;
    expectTheReplayGivesTheLiveFrames();
}

// The performer hears what the demo refused, once for a run of the same message, with the
// player's wording.
TEST_F(DemoOscRun, RefusedMessagesAreToldInOneLineEach) {
    testing::internal::CaptureStderr();
    runLive([](int frame, lo_address to) {
        if (frame == 2) {
            lo_send(to, "/param/damping", "f", 5.f);
            lo_send(to, "/param/damping", "f", 5.f);
            lo_send(to, "/water/nonsense", "f", 1.f);
        }
    });
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string damping = "waterDemo: OSC /param/damping 5 is ignored: ";
    EXPECT_NE(said.find(damping), std::string::npos) << said;
    EXPECT_EQ(said.find(damping), said.rfind(damping)) << "told once: " << said;
    EXPECT_NE(said.find("waterDemo: OSC /water/nonsense 1 is ignored: not an address the demo "
                        "takes with that many numbers"),
              std::string::npos)
        << said;
}

// The water's table as OSCQuery: a controller asking for damping gets its range and the
// value OSC set a moment before, and the demo's other addresses are listed.
TEST_F(DemoOscRun, OscQueryServesTheWatersParametersAsTheyAre) {
    auto query = std::make_unique<KelvraOscQuery>();
    std::string reason;
    ASSERT_TRUE(query->open("127.0.0.1", 0, 9000, "waterDemo", reason)) << reason;
    const int port = query->getPort();
    std::string damping, namespaceText;
    runLive(
        [&](int frame, lo_address to) {
            if (frame == 2) lo_send(to, "/param/damping", "f", 0.5f);
            if (frame != 6) return;
            httplib::Client client("127.0.0.1", port);
            if (auto answer = client.Get("/param/damping")) damping = answer->body;
            if (auto answer = client.Get("/")) namespaceText = answer->body;
        },
        0, nullptr, std::move(query));
    EXPECT_NE(damping.find("\"VALUE\":[0.5]"), std::string::npos) << damping;
    EXPECT_NE(damping.find("\"RANGE\""), std::string::npos) << damping;
    EXPECT_NE(namespaceText.find("/water/drop"), std::string::npos) << namespaceText;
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
