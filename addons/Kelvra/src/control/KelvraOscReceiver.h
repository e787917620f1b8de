#pragma once

#include <functional>
#include <string>
#include <vector>

// OSC messages over UDP, read without blocking whenever the program asks, so they are
// handled on its own thread between frames. Only numbers are taken as arguments (int32,
// int64, float, double, true and false); a packet that is not an OSC message, or one with
// any other argument, is counted and left alone. A message with a number that is not
// finite as a float (nan, inf, a double beyond a float's range) is counted as ignored and
// never handed over, with one line in the kit's log for a run of them to one address. The messages
// of a bundle (and of the bundles inside it) are handed over in their order as they arrive: time
// tags are not waited for, as a live control surface expects.
class KelvraOscReceiver {
public:
    KelvraOscReceiver() = default;
    ~KelvraOscReceiver();
    KelvraOscReceiver(const KelvraOscReceiver&) = delete;
    KelvraOscReceiver& operator=(const KelvraOscReceiver&) = delete;

    // Listens on host (a numeric IPv4 address, 127.0.0.1 for this machine only) and port
    // (0: any free one). False with a one-line reason when the port is in use or the
    // address is not this machine's.
    bool open(const std::string& host, int port, std::string& reason);
    bool isOpen() const { return socket_ >= 0; }
    // The port listened on.
    int getPort() const { return port_; }

    // The message's address and its numbers; false when the program does not take it
    // (an address it does not know, a wrong count), which counts it as ignored.
    using Handler =
        std::function<bool(const std::string& address, const std::vector<float>& numbers)>;
    // Hands every packet waiting to the handler, in arrival order.
    void poll(const Handler& handler);

    // Packets (and bundle elements) that were not OSC messages of numbers, and messages the
    // handler did not take.
    long long getMalformedCount() const { return malformed_; }
    long long getIgnoredCount() const { return ignored_; }

private:
    void dispatch(const unsigned char* data, size_t size, const Handler& handler, int depth);
    bool take(const unsigned char* data, size_t size);
    void reportNotFinite();

    int socket_ = -1;
    int port_ = 0;
    long long malformed_ = 0;
    long long ignored_ = 0;
    std::vector<unsigned char> packet_;
    std::vector<float> numbers_;
    std::string address_;
    bool finite_ = true;
    std::string lastNotFinite_;
};
