#include "KelvraOscReceiver.h"

#include <arpa/inet.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// The largest UDP payload.
constexpr size_t kLargestPacket = 65507;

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
        if (!take(packet_.data(), static_cast<size_t>(size))) {
            ++malformed_;
            continue;
        }
        if (!handler(address_, numbers_)) ++ignored_;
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
    for (int i = 0; i < count && numbers; ++i) {
        float number = 0;
        numbers = numberOf(types[i], arguments[i], number);
        numbers_.push_back(number);
    }
    if (numbers) address_ = path;
    lo_message_free(message);
    return numbers;
}
