#pragma once

#include <memory>
#include <string>
#include <vector>

class KelvraParameters;

// An address a program takes beside its parameters (/pause, /water/drop ...), as OSCQuery
// lists it: its OSC type tags ("" for none, "ffff" for four floats) and what it does.
struct KelvraOscCommand {
    std::string address;
    std::string typeTags;
    std::string description;
};

// Serves a parameter table as an OSCQuery namespace over HTTP, so that a controller that
// speaks it builds its surface by itself: each /param/NAME with its OSC type, range and
// current value, the program's other addresses, and the host's information (the UDP port
// the OSC messages go to). It answers GET requests only and reads little from a client:
// short time-outs, small headers and no bodies, on two threads of its own. The program's
// thread only publishes a copy of the table, so neither a port scan nor a slow client can
// hold up a frame.
class KelvraOscQuery {
public:
    KelvraOscQuery();
    ~KelvraOscQuery();
    KelvraOscQuery(const KelvraOscQuery&) = delete;
    KelvraOscQuery& operator=(const KelvraOscQuery&) = delete;

    // Listens on host (a numeric IPv4 address) and port (0: any free one), telling clients
    // that OSC messages go to oscPort on the same host over UDP. False with a one-line
    // reason when it cannot listen there.
    bool open(const std::string& host, int port, int oscPort, const std::string& name,
              std::string& reason);
    bool isOpen() const;
    int getPort() const;

    // Makes the namespace the table's and the commands' as they are now. Called on the
    // program's thread once a frame; it builds a new namespace only when the table changed.
    void publish(const KelvraParameters& table, const std::vector<KelvraOscCommand>& commands);

private:
    struct Server;
    std::unique_ptr<Server> server_;
};
