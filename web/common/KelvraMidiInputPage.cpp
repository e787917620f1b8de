// A page has no MIDI through RtMidi: its input finds no port, in one line, and so is never
// polled (Web MIDI would be the browser's own way, and asks the user first).
#include "KelvraMidiInput.h"

class RtMidiIn {};

KelvraMidiInput::KelvraMidiInput() = default;
KelvraMidiInput::~KelvraMidiInput() = default;

std::vector<std::string> KelvraMidiInput::listPorts(std::string& reason) {
    reason = "a page has no MIDI ports";
    return {};
}

bool KelvraMidiInput::open(const std::string&, const std::string&, std::string& reason) {
    reason = "a page has no MIDI ports";
    return false;
}

void KelvraMidiInput::poll(const Handler&) {}

void KelvraMidiInput::receive(const unsigned char*, size_t) {}
