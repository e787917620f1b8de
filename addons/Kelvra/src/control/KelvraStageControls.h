#pragma once

#include <functional>
#include <string>
#include <vector>

#include "KelvraControlMap.h"
#include "KelvraMidiInput.h"
#include "KelvraPresets.h"

class KelvraParameters;

// What a performer's MIDI controller and preset bank do to one parameter table, for a
// program to carry out between frames: each mapped control change or note becomes the
// parameter changes it makes, a program change (program 0 is preset 1) or a note the map
// names recalls a preset, and a note nothing maps is the program's own to use. The program
// applies every change through its table, as it applies OSC's, so a recording keeps it.
class KelvraStageControls {
public:
    // `program` opens the lines this tells the performer ("waterDemo: preset 2 ...").
    explicit KelvraStageControls(std::string program) : program_(std::move(program)) {}

    // Each false with one line saying why.
    bool openMidi(const std::string& port, std::string& reason);
    bool readMap(const std::string& path, std::string& reason);
    bool readPresets(const std::string& path, std::string& reason);
    bool hasMidi() const { return midi_.isOpen(); }
    bool hasPresets() const { return !presets_.path().empty(); }
    const std::string& midiPortName() const { return midi_.getPortName(); }

    // The next control change turned maps to this parameter; learned maps are saved with
    // the presets.
    void learn(const std::string& parameter) { map_.learn(parameter); }
    const std::string& learningParameter() const { return map_.learningParameter(); }

    struct Handlers {
        std::function<void(const KelvraControlChange& change)> change;
        std::function<void(int slot)> recall;
        std::function<void(const KelvraMidiMessage& note)> unmappedNote;
    };
    // What arrived from MIDI since the last call, in order.
    void poll(const KelvraParameters& table, const Handlers& handlers);

    // The changes that bring the table to the preset's values (false when the slot is
    // empty or not 1 to 9, with a line saying so); the preset's map becomes the map.
    // Parameters the table no longer has are named once per slot.
    bool recall(int slot, const KelvraParameters& table, std::vector<KelvraControlChange>& changes);
    // Keeps the table and the map in the slot and writes the bank, telling where.
    bool save(int slot, const KelvraParameters& table);

private:
    std::string program_;
    KelvraMidiInput midi_;
    KelvraControlMap map_;
    KelvraPresets presets_;
    std::vector<KelvraControlChange> changes_;
};

// The preset slot a key recalls (1 to 9: the digit) or saves (the shifted digit of a US
// keyboard, !@#$%^&*(, as the window system delivers Shift+1 to Shift+9); 0 for others.
int kelvraPresetRecallKey(int key);
int kelvraPresetSaveKey(int key);
