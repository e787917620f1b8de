#include <gtest/gtest.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "KelvraOscReceiver.h"
#include "ofLog.h"

namespace {

struct Received {
    std::string address;
    std::vector<float> numbers;
};

// Polls until `count` messages and packets have been dealt with, for at most two seconds,
// so a lost datagram fails the test instead of hanging it.
std::vector<Received> receive(KelvraOscReceiver& receiver, size_t count, bool takeThem = true) {
    std::vector<Received> received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (received.size() + static_cast<size_t>(receiver.getMalformedCount()) < count &&
           std::chrono::steady_clock::now() < deadline) {
        receiver.poll([&](const std::string& address, const std::vector<float>& numbers) {
            received.push_back({address, numbers});
            return takeThem;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return received;
}

void sendRaw(int port, const std::vector<unsigned char>& bytes) {
    const int out = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(out, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(out);
}

class OscReceiverTest : public testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        ASSERT_TRUE(receiver.open("127.0.0.1", 0, reason)) << reason;
        ASSERT_GT(receiver.getPort(), 0);
        to = lo_address_new("127.0.0.1", std::to_string(receiver.getPort()).c_str());
    }
    void TearDown() override { lo_address_free(to); }

    KelvraOscReceiver receiver;
    lo_address to = nullptr;
};

TEST_F(OscReceiverTest, NumbersOfEveryKindArriveInOrder) {
    lo_send(to, "/water/drop", "ffff", 12.5f, 30.f, 4.f, 0.75f);
    lo_send(to, "/param/mix", "ihd", 3, static_cast<int64_t>(-7), 0.25);
    lo_send(to, "/pause", "");
    lo_send(to, "/param/flag", "TF");
    const std::vector<Received> got = receive(receiver, 4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].address, "/water/drop");
    EXPECT_EQ(got[0].numbers, (std::vector<float>{12.5f, 30.f, 4.f, 0.75f}));
    EXPECT_EQ(got[1].numbers, (std::vector<float>{3.f, -7.f, 0.25f}));
    EXPECT_EQ(got[2].address, "/pause");
    EXPECT_TRUE(got[2].numbers.empty());
    EXPECT_EQ(got[3].numbers, (std::vector<float>{1.f, 0.f}));
    EXPECT_EQ(receiver.getMalformedCount(), 0);
}

TEST_F(OscReceiverTest, MalformedPacketsAreCountedAndTheNextMessageStillArrives) {
    const int port = receiver.getPort();
    sendRaw(port, {'h', 'e', 'l', 'l', 'o'});
    sendRaw(port, {'/', 'a', 0, 0, ',', 'f', 0, 0, 1});  // a float cut short
    sendRaw(port, {});
    lo_send(to, "/param/name", "s", "text");
    sendRaw(port, std::vector<unsigned char>(2000, 0xff));
    lo_send(to, "/restart", "");
    const std::vector<Received> got = receive(receiver, 6);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].address, "/restart");
    EXPECT_EQ(receiver.getMalformedCount(), 5);
}

// A bundle of the given elements, each framed by its big-endian size.
std::vector<unsigned char> bundleOf(const std::vector<std::vector<unsigned char>>& elements) {
    std::vector<unsigned char> bundle = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0,
                                         0,   0,   0,   0,   0,   0,   0,   1};
    for (const std::vector<unsigned char>& element : elements) {
        const uint32_t size = static_cast<uint32_t>(element.size());
        for (int shift = 24; shift >= 0; shift -= 8) bundle.push_back((size >> shift) & 0xff);
        bundle.insert(bundle.end(), element.begin(), element.end());
    }
    return bundle;
}

const std::vector<unsigned char> kPauseMessage = {'/', 'p', 'a', 'u', 's', 'e', 0, 0, ',', 0, 0, 0};

TEST_F(OscReceiverTest, TheMessagesOfBundlesAndTheirInnerBundlesArriveInOrder) {
    lo_bundle inner = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_bundle_add_message(inner, "/param/b", lo_message_new());
    lo_message drop = lo_message_new();
    lo_message_add_float(drop, 2.f);
    lo_bundle outer = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_bundle_add_message(outer, "/param/a", drop);
    lo_bundle_add_bundle(outer, inner);
    lo_bundle_add_message(outer, "/param/c", lo_message_new());
    lo_send_bundle(to, outer);
    lo_bundle_free_recursive(outer);

    const std::vector<Received> got = receive(receiver, 3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].address, "/param/a");
    EXPECT_EQ(got[0].numbers, std::vector<float>{2.f});
    EXPECT_EQ(got[1].address, "/param/b");
    EXPECT_EQ(got[2].address, "/param/c");
    EXPECT_EQ(receiver.getMalformedCount(), 0);
}

TEST_F(OscReceiverTest, ABundleThatCannotBeFramedKeepsTheMessagesBeforeTheBreak) {
    std::vector<unsigned char> broken = bundleOf({kPauseMessage});
    broken.insert(broken.end(), {0, 0, 1, 0, '/', 'x', 0, 0});  // says 256 bytes, holds 4
    std::vector<unsigned char> tooDeep = kPauseMessage;
    for (int level = 0; level < 9; ++level) tooDeep = bundleOf({tooDeep});
    sendRaw(receiver.getPort(), broken);
    sendRaw(receiver.getPort(), tooDeep);
    sendRaw(receiver.getPort(), bundleOf({{'b', 'a', 'd', 0}, kPauseMessage}));

    const std::vector<Received> got = receive(receiver, 5);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].address, "/pause");
    EXPECT_EQ(got[1].address, "/pause");
    EXPECT_EQ(receiver.getMalformedCount(), 3);  // the break, the depth and the bad element
}

TEST_F(OscReceiverTest, MessagesTheProgramDoesNotTakeAreCountedAsIgnored) {
    lo_send(to, "/unknown", "f", 1.f);
    lo_send(to, "/unknown", "");
    EXPECT_EQ(receive(receiver, 2, false).size(), 2u);
    EXPECT_EQ(receiver.getIgnoredCount(), 2);
}

// Numbers no float holds never reach the program (a drop of nan ended a demo recording its
// session): each such message is ignored, and a run of them to one address is one line.
TEST_F(OscReceiverTest, NumbersThatAreNotFiniteAreIgnoredAndSaidOncePerRun) {
    std::vector<std::string> logged;
    const ofScopedLogSink capture(
        [&logged](ofLogLevel, const std::string& message) { logged.push_back(message); });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    lo_send(to, "/water/drop", "ffff", nan, nan, nan, nan);
    lo_send(to, "/water/drop", "ffff", 1.f, 2.f, -inf, 4.f);
    lo_send(to, "/param/size", "d", 1e300);
    lo_send(to, "/param/size", "d", -1e300);
    lo_send(to, "/water/drop", "ffff", 1.f, 2.f, 3.f, inf);
    lo_send(to, "/param/size", "d", 1e30);  // within a float's range
    lo_send(to, "/restart", "");
    const std::vector<Received> got = receive(receiver, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].numbers, std::vector<float>{1e30f});
    EXPECT_EQ(got[1].address, "/restart");
    EXPECT_EQ(receiver.getIgnoredCount(), 5);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_NE(logged[0].find("OSC /water/drop: a value that is not a finite number"),
              std::string::npos)
        << logged[0];
    EXPECT_NE(logged[1].find("OSC /param/size:"), std::string::npos) << logged[1];
    EXPECT_NE(logged[2].find("OSC /water/drop:"), std::string::npos) << logged[2];
}

TEST_F(OscReceiverTest, APortInUseOrABadAddressIsOneLine) {
    KelvraOscReceiver second;
    std::string reason;
    EXPECT_FALSE(second.open("127.0.0.1", receiver.getPort(), reason));
    EXPECT_EQ(reason, "cannot listen on 127.0.0.1:" + std::to_string(receiver.getPort()) +
                          ": the port is in use");
    EXPECT_FALSE(second.open("localhost.example", 9000, reason));
    EXPECT_NE(reason.find("not a numeric IPv4 address"), std::string::npos) << reason;
    EXPECT_FALSE(second.isOpen());
}

}  // namespace
