#include "LoopbackClient.h"

#include <httplib.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int unusedPort(PortKind kind) {
    const int socketFd = socket(AF_INET, kind == PortKind::Udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (socketFd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(socketFd);
    return port;
}

std::optional<nlohmann::json> oscQueryGet(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    // Generous: a sanitizer build on a loaded machine answers between its frames.
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const httplib::Result answer = client.Get(path);
    if (!answer || answer->status != 200) return std::nullopt;
    nlohmann::json parsed = nlohmann::json::parse(answer->body, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

std::optional<double> oscQueryValue(int port, const std::string& address) {
    const std::optional<nlohmann::json> node = oscQueryGet(port, address);
    if (!node || !node->contains("VALUE") || !(*node)["VALUE"].is_array() ||
        (*node)["VALUE"].empty())
        return std::nullopt;
    const nlohmann::json& value = (*node)["VALUE"][0];
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

namespace {

void send(int port, const std::string& address, lo_message message) {
    lo_address to = lo_address_new("127.0.0.1", std::to_string(port).c_str());
    lo_send_message(to, address.c_str(), message);
    lo_address_free(to);
    lo_message_free(message);
}

}  // namespace

void sendOsc(int port, const std::string& address, const std::vector<float>& numbers) {
    lo_message message = lo_message_new();
    for (const float number : numbers) lo_message_add_float(message, number);
    send(port, address, message);
}

void sendOscInteger(int port, const std::string& address, int number) {
    lo_message message = lo_message_new();
    lo_message_add_int32(message, number);
    send(port, address, message);
}
