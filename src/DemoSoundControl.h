#pragma once

#include <string>
#include <vector>

#include "KelvraControlMap.h"
#include "KelvraSoundAnalysis.h"

class KelvraParameters;

// The sound the water listens to (waterDemo --audio): each update the sound's level and
// bands, through the sound mappings of a control map, become the parameter changes they
// make. Only changes that differ from the table's values are given, so a steady sound
// leaves the table, and a recorded session, alone.
class DemoSoundControl {
public:
    // The mapping the demo listens by when no map is given: the level rains (0 to 4 drops
    // per update), the bass widens the drops and the pointer's brush (radius 5 to 20) and
    // the treble makes them stronger (grey 125 to 255).
    static KelvraControlMap defaultMap();
    // The sound named on the command line: a capture device by its name, a file as typed,
    // relative to the working folder.
    static std::string nameFromCommandLine(const std::string& typed);

    // Opens a file or a capture device (see ofSoundInput::open); false with the reason.
    bool open(const std::string& name, std::string& reason);
    // The map's sound mappings move the water from here on (its MIDI ones are not read).
    void setMap(KelvraControlMap map) { map_ = std::move(map); }

    // Moves the sound to `seconds` on the kit's clock and gives the changes its measures
    // make to the table.
    void update(double seconds, const KelvraParameters& table,
                std::vector<KelvraControlChange>& changes);

private:
    KelvraSoundAnalysis sound_;
    KelvraControlMap map_ = defaultMap();
    std::vector<float> bands_;
};
