// A page has no UDP sockets: its OSC receiver refuses to open, in one line, and so is
// never polled.
#include "KelvraOscReceiver.h"

KelvraOscReceiver::~KelvraOscReceiver() = default;

bool KelvraOscReceiver::open(const std::string&, int, std::string& reason) {
    reason = "a page receives no OSC: browsers give pages no UDP sockets";
    return false;
}

void KelvraOscReceiver::poll(const Handler&) {}
