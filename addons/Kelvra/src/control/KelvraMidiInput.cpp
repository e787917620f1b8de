#include "KelvraMidiInput.h"

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The MIDI systems tried, in this order: ALSA's sequencer where the machine has one, then
// a JACK server.
const std::vector<RtMidi::Api>& systems() {
    static const std::vector<RtMidi::Api> tried = {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK};
    return tried;
}

void quiet(const char*) {}

// libjack prints a paragraph to standard error whenever no server runs; asking for JACK is
// one way among two of finding a port, so its silence is the answer.
void silenceJack() {
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
}

// RtMidi's JACK input connects in its constructor and, when no server runs, says so on
// standard error before an error callback can be set: libjack is asked first, quietly.
bool jackServerAnswers() {
    jack_status_t status;
    jack_client_t* client = jack_client_open("kelvra-probe", JackNoStartServer, &status);
    if (client == nullptr) return false;
    jack_client_close(client);
    return true;
}

// An input of that system, or null when it does not start (no sequencer device, no server).
std::unique_ptr<RtMidiIn> inputOf(RtMidi::Api api, const std::string& clientName) {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    bool built = false;
    for (RtMidi::Api each : compiled) built = built || each == api;
    if (!built) return nullptr;
    // Without its device ALSA's sequencer cannot start, and it and RtMidi would say so on
    // standard error before giving up.
    if (api == RtMidi::LINUX_ALSA && access("/dev/snd/seq", R_OK | W_OK) != 0) return nullptr;
    if (api == RtMidi::UNIX_JACK && !jackServerAnswers()) return nullptr;
    try {
        auto input = std::make_unique<RtMidiIn>(api, clientName);
        // Its warnings would go to standard error; a port that is not there is our answer.
        input->setErrorCallback([](RtMidiError::Type, const std::string&, void*) {}, nullptr);
        return input;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

std::string portName(RtMidiIn& input, unsigned int port) {
    try {
        return input.getPortName(port);
    } catch (const RtMidiError&) {
        return "";
    }
}

void onMessage(double, std::vector<unsigned char>* bytes, void* self) {
    static_cast<KelvraMidiInput*>(self)->receive(bytes->data(), bytes->size());
}

// The port that `wanted` names in the input's list: its number, or the first whose name
// contains it (empty: the first port).
bool findPort(RtMidiIn& input, const std::string& wanted, unsigned int& found) {
    const unsigned int count = input.getPortCount();
    char* end = nullptr;
    const long number = std::strtol(wanted.c_str(), &end, 10);
    if (!wanted.empty() && *end == '\0') {
        if (number < 0 || static_cast<unsigned long>(number) >= count) return false;
        found = static_cast<unsigned int>(number);
        return true;
    }
    for (unsigned int port = 0; port < count; ++port) {
        if (portName(input, port).find(wanted) == std::string::npos) continue;
        found = port;
        return true;
    }
    return false;
}

}  // namespace

KelvraMidiInput::KelvraMidiInput() = default;

KelvraMidiInput::~KelvraMidiInput() {
    if (input_ != nullptr) input_->closePort();
}

std::vector<std::string> KelvraMidiInput::listPorts(std::string& reason) {
    silenceJack();
    std::vector<std::string> ports;
    bool answered = false;
    for (RtMidi::Api api : systems()) {
        std::unique_ptr<RtMidiIn> input = inputOf(api, "kelvra-list");
        if (input == nullptr) continue;
        answered = true;
        const std::string system = RtMidi::getApiDisplayName(api);
        for (unsigned int port = 0; port < input->getPortCount(); ++port)
            ports.push_back(system + ": " + portName(*input, port));
    }
    if (!answered) reason = "no MIDI system answers (neither ALSA's sequencer nor a JACK server)";
    return ports;
}

bool KelvraMidiInput::open(const std::string& port, const std::string& clientName,
                           std::string& reason) {
    silenceJack();
    for (RtMidi::Api api : systems()) {
        std::unique_ptr<RtMidiIn> input = inputOf(api, clientName);
        unsigned int found = 0;
        if (input == nullptr || !findPort(*input, port, found)) continue;
        try {
            input->setCallback(onMessage, this);
            // System exclusive, timing and active sensing carry nothing a parameter takes.
            input->ignoreTypes(true, true, true);
            input->openPort(found, clientName);
        } catch (const RtMidiError& error) {
            reason = error.getMessage();
            return false;
        }
        portName_ = portName(*input, found);
        input_ = std::move(input);
        return true;
    }
    reason = port.empty()
                 ? "there is no MIDI input port (--midi list lists them)"
                 : "no MIDI input port is called \"" + port + "\" (--midi list lists them)";
    return false;
}

void KelvraMidiInput::receive(const unsigned char* bytes, size_t size) {
    if (size < 2) return;
    KelvraMidiMessage message;
    message.channel = (bytes[0] & 0x0F) + 1;
    message.number = bytes[1] & 0x7F;
    message.value = size > 2 ? bytes[2] & 0x7F : 0;
    switch (bytes[0] & 0xF0) {
        case 0xB0:
            message.kind = KelvraMidiMessage::Kind::ControlChange;
            break;
        case 0x90:
            message.kind = message.value > 0 ? KelvraMidiMessage::Kind::NoteOn
                                             : KelvraMidiMessage::Kind::NoteOff;
            break;
        case 0x80:
            message.kind = KelvraMidiMessage::Kind::NoteOff;
            break;
        case 0xC0:
            message.kind = KelvraMidiMessage::Kind::ProgramChange;
            break;
        default:
            return;
    }
    std::lock_guard<std::mutex> lock(queueLock_);
    if (queued_ == kQueueSize) {
        ++dropped_;
        return;
    }
    queue_[queued_++] = message;
}

void KelvraMidiInput::poll(const Handler& handler) {
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        count = queued_;
        std::copy(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count),
                  handing_.begin());
        queued_ = 0;
    }
    for (size_t k = 0; k < count; ++k) handler(handing_[k]);
}
