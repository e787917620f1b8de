#include "KelvraOscReceiver.h"

#include <arpa/inet.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ofLog.h"

namespace {

// The largest UDP payload.
constexpr size_t kLargestPacket = 65507;

// A bundle opens with "#bundle", its null and an 8-byte time tag; each element follows
// as a big-endian 32-bit size and that many bytes.
constexpr unsigned char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0};
constexpr size_t kBundleHeader = sizeof kBundleTag + 8;
// Bundles inside bundles deeper than this are refused, so a packet cannot nest its way
// down the stack.
constexpr int kDeepestBundle = 8;

bool isBundle(const unsigned char* data, size_t size) {
    return size >= kBundleHeader && std::memcmp(data, kBundleTag, sizeof kBundleTag) == 0;
}

uint32_t bigEndianSize(const unsigned char* data) {
    return (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) |
           uint32_t{data[3]};
}

// The value of type T at an argument. liblo's arguments are only 4-byte aligned inside
// the message, less than its union (which holds 64-bit members) requires, so each value
// is copied out as its own type rather than read through the union.
template <typename T>
T valueAt(const lo_arg* argument) {
    T value;
    std::memcpy(&value, argument, sizeof(value));
    return value;
}

// A message's argument as a number; false for anything else (strings, blobs, ...).
bool numberOf(char type, const lo_arg* argument, float& number) {
    switch (type) {
        case LO_INT32:
            number = static_cast<float>(valueAt<int32_t>(argument));
            return true;
        case LO_INT64:
            number = static_cast<float>(valueAt<int64_t>(argument));
            return true;
        case LO_FLOAT:
            number = valueAt<float>(argument);
            return true;
        case LO_DOUBLE:
            number = static_cast<float>(valueAt<double>(argument));
            return true;
        case LO_TRUE:
            number = 1.f;
            return true;
        case LO_FALSE:
            number = 0.f;
            return true;
        default:
            return false;
    }
}

// An address as a message line shows it: long ones cut, so a line stays a line.
std::string shortAddress(const std::string& address) {
    constexpr size_t kLongest = 64;
    return address.size() <= kLongest ? address : address.substr(0, kLongest) + "...";
}

}  // namespace

KelvraOscReceiver::~KelvraOscReceiver() {
    if (socket_ >= 0) close(socket_);
}

bool KelvraOscReceiver::open(const std::string& host, int port, std::string& reason) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (port < 0 || port > 65535 || inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        reason = "not a numeric IPv4 address and port: " + host + ":" + std::to_string(port);
        return false;
    }
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        reason = std::string("no UDP socket: ") + std::strerror(errno);
        return false;
    }
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(descriptor);
        reason = "cannot listen on " + host + ":" + std::to_string(port) + ": " +
                 (error == EADDRINUSE ? std::string("the port is in use") : std::strerror(error));
        return false;
    }
    socklen_t length = sizeof address;
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    socket_ = descriptor;
    packet_.resize(kLargestPacket);
    return true;
}

void KelvraOscReceiver::poll(const Handler& handler) {
    if (socket_ < 0) return;
    for (;;) {
        const ssize_t size = recv(socket_, packet_.data(), packet_.size(), 0);
        if (size < 0) return;
        dispatch(packet_.data(), static_cast<size_t>(size), handler, 0);
    }
}

void KelvraOscReceiver::dispatch(const unsigned char* data, size_t size, const Handler& handler,
                                 int depth) {
    if (!isBundle(data, size)) {
        if (!take(data, size)) {
            ++malformed_;
        } else if (!finite_) {
            ++ignored_;
            reportNotFinite();
        } else if (!handler(address_, numbers_)) {
            ++ignored_;
        }
        return;
    }
    if (depth == kDeepestBundle) {
        ++malformed_;
        return;
    }
    for (size_t at = kBundleHeader; at < size;) {
        const uint32_t element = size - at >= 4 ? bigEndianSize(data + at) : 0;
        if (element == 0 || element % 4 != 0 || element > size - at - 4) {
            ++malformed_;  // the rest of the bundle cannot be framed
            return;
        }
        dispatch(data + at + 4, element, handler, depth + 1);
        at += 4 + element;
    }
}

bool KelvraOscReceiver::take(const unsigned char* data, size_t size) {
    int result = 0;
    void* bytes = const_cast<unsigned char*>(data);
    lo_message message = lo_message_deserialise(bytes, size, &result);
    if (message == nullptr) return false;
    const char* path = lo_get_path(bytes, static_cast<ssize_t>(size));
    const char* types = lo_message_get_types(message);
    lo_arg** arguments = lo_message_get_argv(message);
    const int count = lo_message_get_argc(message);
    bool numbers = path != nullptr;
    numbers_.clear();
    finite_ = true;
    for (int i = 0; i < count && numbers; ++i) {
        float number = 0;
        numbers = numberOf(types[i], arguments[i], number);
        finite_ = finite_ && std::isfinite(number);
        numbers_.push_back(number);
    }
    if (numbers) address_ = path;
    lo_message_free(message);
    return numbers;
}

// Said once for a run of such messages to one address, so a flood is one line.
void KelvraOscReceiver::reportNotFinite() {
    if (address_ == lastNotFinite_) return;
    lastNotFinite_ = address_;
    ofLog(OF_LOG_WARNING, "OSC " + shortAddress(address_) +
                              ": a value that is not a finite number (nan, inf or beyond a "
                              "float); the message is ignored");
}
