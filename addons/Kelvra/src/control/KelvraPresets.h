#pragma once

#include <array>
#include <string>
#include <vector>

#include "KelvraControlMap.h"

class KelvraParameters;

// Nine presets of one program (or of the demo) in one small JSON file: each the values of
// the whole parameter table and the control map as they were when it was saved.
//   {"presets": {"1": {"parameters": {"damping": [0.99], ...}, "controls": [...]}, ...}}
// Events are left out: a preset is a state, and an event is a moment.
class KelvraPresets {
public:
    static constexpr int kSlots = 9;

    // Reads the bank; a file that is not there is an empty bank. False with one line.
    bool read(const std::string& path, std::string& reason);
    const std::string& path() const { return path_; }

    // Keeps the table's values and the map in slot 1 to 9 and writes the bank; false with a
    // reason, the file as it was.
    bool save(int slot, const KelvraParameters& table, const KelvraControlMap& map,
              std::string& reason);
    bool has(int slot) const;

    // The changes that bring the table to slot's values, and the slot's map (a preset
    // written without "controls" leaves the map as it is). Parameters
    // the table no longer has are named in `missing`, the first time that slot is recalled
    // since it was read or saved, and left out.
    bool recall(int slot, const KelvraParameters& table, std::vector<KelvraControlChange>& changes,
                KelvraControlMap& map, std::vector<std::string>& missing);

private:
    struct Slot {
        bool saved = false;
        bool missingTold = false;
        std::vector<KelvraControlChange> values;
        std::string controls;  // the control map's JSON text; empty: the map stays as it is
    };

    std::string path_;
    std::array<Slot, kSlots> slots_{};
};
