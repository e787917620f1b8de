#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Talking to a program the test started, over loopback, as a controller on the same machine
// does: the ports it is given, its OSCQuery answers and OSC messages to it.
enum class PortKind { Udp, Tcp };

// A port no socket holds right now (the system's pick for port 0), for a program's command
// line; another process could take it before the program does, which the system makes rare
// by not handing the same port out again soon.
int unusedPort(PortKind kind);

// The JSON the program's OSCQuery server answers for a GET of this path, or nothing when it
// does not answer with JSON (not listening yet, or refused).
std::optional<nlohmann::json> oscQueryGet(int port, const std::string& path);
// The first VALUE the server gives for the address (a boolean as 0 or 1), when it answers
// one.
std::optional<double> oscQueryValue(int port, const std::string& address);

// One OSC message to 127.0.0.1:port: floats, or a single int32.
void sendOsc(int port, const std::string& address, const std::vector<float>& numbers);
void sendOscInteger(int port, const std::string& address, int number);
