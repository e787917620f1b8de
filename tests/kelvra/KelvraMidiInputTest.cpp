#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProgram.h"
#include "JackServer.h"
#include "KelvraMidiInput.h"

namespace {

using Kind = KelvraMidiMessage::Kind;

// Polls until `count` messages arrived, for at most five seconds, so a lost message fails
// the test instead of hanging it.
std::vector<KelvraMidiMessage> receive(KelvraMidiInput& input, size_t count) {
    std::vector<KelvraMidiMessage> received;
    const auto deadline = deadlineIn(5);
    while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
        input.poll([&](const KelvraMidiMessage& message) { received.push_back(message); });
        pause(0.01);
    }
    return received;
}

class MidiInputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(jack.isRunning()) << "jackd -d dummy did not start";
        controller.openVirtualPort("test-knobs");
    }

    JackServer jack;
    RtMidiOut controller{RtMidi::UNIX_JACK, "test-controller"};
};

TEST_F(MidiInputTest, ControlChangesNotesAndProgramChangesArriveAsTheySent) {
    KelvraMidiInput input;
    std::string reason;
    ASSERT_TRUE(input.open("test-knobs", "kelvra-test", reason)) << reason;
    EXPECT_NE(input.getPortName().find("test-knobs"), std::string::npos);
    const std::vector<unsigned char> probe = {0xB0, 127, 0};
    ASSERT_TRUE(JackServer::untilHeard([&] { controller.sendMessage(&probe); },
                                       [&] {
                                           bool heard = false;
                                           input.poll(
                                               [&](const KelvraMidiMessage&) { heard = true; });
                                           return heard;
                                       }))
        << "the ports never connected";

    const std::vector<std::vector<unsigned char>> sent = {
        {0xB0, 7, 100},  // control 7 on channel 1
        {0x93, 60, 90},  // note 60 on channel 4
        {0x93, 60, 0},   // the same note off, as running status sends it
        {0x85, 61, 40},  // note off on channel 6
        {0xCF, 5},       // program 5 on channel 16
        {0xE0, 0, 64},   // pitch bend: not taken
    };
    for (const std::vector<unsigned char>& message : sent) controller.sendMessage(&message);

    const std::vector<KelvraMidiMessage> received = receive(input, 5);
    ASSERT_EQ(received.size(), 5u);
    struct Expected {
        Kind kind;
        int channel, number, value;
    };
    const Expected expected[] = {{Kind::ControlChange, 1, 7, 100},
                                 {Kind::NoteOn, 4, 60, 90},
                                 {Kind::NoteOff, 4, 60, 0},
                                 {Kind::NoteOff, 6, 61, 40},
                                 {Kind::ProgramChange, 16, 5, 0}};
    for (size_t k = 0; k < received.size(); ++k) {
        EXPECT_EQ(received[k].kind, expected[k].kind) << k;
        EXPECT_EQ(received[k].channel, expected[k].channel) << k;
        EXPECT_EQ(received[k].number, expected[k].number) << k;
        EXPECT_EQ(received[k].value, expected[k].value) << k;
    }
}

TEST_F(MidiInputTest, PortsAreListedAndAMissingOneIsRefusedWithAReason) {
    std::string reason;
    const std::vector<std::string> ports = KelvraMidiInput::listPorts(reason);
    bool listed = false;
    for (const std::string& port : ports)
        listed = listed || port.find("test-knobs") != std::string::npos;
    EXPECT_TRUE(listed) << reason;

    KelvraMidiInput input;
    EXPECT_FALSE(input.open("no-such-port", "kelvra-test", reason));
    EXPECT_NE(reason.find("no-such-port"), std::string::npos) << reason;
    EXPECT_FALSE(input.isOpen());
}

// A test's server is its own until it ends it: another test wanting one waits, where it
// took the running one and lost it, with its ports, when the first test ended it (libjack
// then crashed in the next call a client made).
TEST(MidiTestServers, ATestsServerIsItsOwnUntilItEndsIt) {
    auto first = std::make_unique<JackServer>();
    ASSERT_TRUE(first->isRunning());
    std::unique_ptr<JackServer> second;
    std::thread other([&] { second = std::make_unique<JackServer>(); });
    // Time for the second to find the first running, as a test beside it does.
    pause(0.5);
    first.reset();
    other.join();
    ASSERT_TRUE(second->isRunning());
    EXPECT_TRUE(second->answers()) << "the second test's server went with the first's";
}

// Listing and opening ask JACK too, which, without a server, is one answer among others:
// neither libjack nor RtMidi may tell the performer's terminal that no server runs.
TEST(MidiInputWithoutJackTest, NoServerIsAnAnswerAndNothingOnStandardError) {
    const char* const previous = std::getenv("JACK_DEFAULT_SERVER");
    const std::string kept = previous != nullptr ? previous : "";
    setenv("JACK_DEFAULT_SERVER", "kelvra-test-no-such-server", 1);
    testing::internal::CaptureStderr();
    std::string listReason, openReason;
    const std::vector<std::string> ports = KelvraMidiInput::listPorts(listReason);
    KelvraMidiInput input;
    const bool opened = input.open("", "kelvra-test", openReason);
    const std::string said = testing::internal::GetCapturedStderr();
    if (previous != nullptr) {
        setenv("JACK_DEFAULT_SERVER", kept.c_str(), 1);
    } else {
        unsetenv("JACK_DEFAULT_SERVER");
    }
    EXPECT_EQ(said, "");
    for (const std::string& port : ports)
        EXPECT_EQ(port.rfind("JACK", 0), std::string::npos) << port;
    // Where ALSA's sequencer has a port, it may be listed and opened; JACK's may not.
    if (!opened) EXPECT_NE(openReason.find("--midi list"), std::string::npos) << openReason;
    if (access("/dev/snd/seq", R_OK | W_OK) != 0) {
        EXPECT_TRUE(ports.empty());
        EXPECT_EQ(listReason,
                  "no MIDI system answers (neither ALSA's sequencer nor a JACK server)");
    }
}

// A burst larger than the queue between two polls keeps the first messages and counts the
// rest, instead of growing without bound.
TEST(MidiInputQueueTest, ABurstBeyondTheQueueIsCountedAndDropped) {
    KelvraMidiInput input;
    const unsigned char change[] = {0xB0, 1, 2};
    for (int k = 0; k < 1500; ++k) input.receive(change, sizeof change);
    int handed = 0;
    input.poll([&](const KelvraMidiMessage&) { ++handed; });
    EXPECT_EQ(handed, 1024);
    EXPECT_EQ(input.getDroppedCount(), 1500 - 1024);
}

}  // namespace
