#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RtMidiIn;

// One MIDI channel message a performer's controller sends.
struct KelvraMidiMessage {
    enum class Kind { ControlChange, NoteOn, NoteOff, ProgramChange };
    Kind kind = Kind::ControlChange;
    int channel = 1;  // 1 to 16
    int number = 0;   // the controller, note or program, 0 to 127
    int value = 0;    // the controller's value or the note's velocity, 0 to 127
};

// MIDI input through RtMidi (ALSA's sequencer or JACK, whichever has the port). Messages
// arrive on RtMidi's thread into a queue of fixed size and are handed over on the
// program's thread when it polls, between frames; a note on with velocity 0 is a note off,
// as MIDI's running status sends it. What does not fit the queue between two polls is
// counted and dropped.
class KelvraMidiInput {
public:
    KelvraMidiInput();
    ~KelvraMidiInput();
    KelvraMidiInput(const KelvraMidiInput&) = delete;
    KelvraMidiInput& operator=(const KelvraMidiInput&) = delete;

    // The input ports there are, as "API: name" lines, with a one-line reason when no MIDI
    // system answers.
    static std::vector<std::string> listPorts(std::string& reason);

    // Opens the first input port whose name contains `port` (empty: the first port there
    // is), or the port of that number in the list. False with a one-line reason.
    bool open(const std::string& port, const std::string& clientName, std::string& reason);
    bool isOpen() const { return input_ != nullptr; }
    // The name of the port opened.
    const std::string& getPortName() const { return portName_; }

    using Handler = std::function<void(const KelvraMidiMessage& message)>;
    void poll(const Handler& handler);
    long long getDroppedCount() const { return dropped_; }

    // Called on RtMidi's thread with the bytes of one message.
    void receive(const unsigned char* bytes, size_t size);

private:
    static constexpr size_t kQueueSize = 1024;

    std::unique_ptr<RtMidiIn> input_;
    std::string portName_;
    std::mutex queueLock_;
    std::array<KelvraMidiMessage, kQueueSize> queue_{};
    size_t queued_ = 0;
    long long dropped_ = 0;
    std::array<KelvraMidiMessage, kQueueSize> handing_{};
};
