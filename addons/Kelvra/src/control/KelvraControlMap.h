#pragma once

#include <string>
#include <vector>

#include "KelvraMidiInput.h"

class KelvraParameters;

// One control of a performer's mapped to one parameter of an effect: a MIDI control change
// or note, or a measure of the sound coming in (its level, or one band of its spectrum).
// The control's value, 0 to 1 (a controller's 0 to 127, a note's velocity, a sound measure
// as it is), is scaled into [minimum, maximum], by default the parameter's own range.
struct KelvraControlMapping {
    enum class Source { ControlChange, Note, SoundLevel, SoundBand };
    Source source = Source::ControlChange;
    int channel = 0;  // 1 to 16; 0 takes every channel (MIDI only)
    int number = 0;   // the controller or note, 0 to 127; the band, from 0 (SoundBand)
    std::string parameter;
    bool hasRange = false;
    float minimum = 0, maximum = 1;
    // For a note: the preset (1 to 9) its press recalls in place of moving a parameter.
    int preset = 0;
};

// What a parameter change from a control amounts to: a name and its values, as OSC's
// /param/NAME or a session's "param" event carries them.
struct KelvraControlChange {
    std::string parameter;
    std::vector<float> values;
};

// The mapping file of a performance: which control moves which parameter. As JSON:
//   {"controls": [
//      {"cc": 7, "channel": 1, "parameter": "damping", "min": 0.9, "max": 0.999},
//      {"note": 60, "parameter": "flash"},
//      {"sound": "level", "parameter": "rainRate", "min": 0, "max": 4},
//      {"sound": "band", "band": 2, "parameter": "brushGrey"},
//      {"note": 36, "preset": 2}
//   ]}
// A note gives the top of the range while held and the bottom once released; for an event
// parameter it fires on the press alone. A learn mode maps the next control change that
// arrives to a parameter chosen beforehand, as a panel does when a knob is turned.
class KelvraControlMap {
public:
    // Reads the file; false with one line "FILE: why" when it cannot be had or understood.
    bool read(const std::string& path, std::string& reason);
    // Writes it whole, or leaves the file as it was (false with a reason).
    bool write(const std::string& path, std::string& reason) const;
    // The mappings as the file's JSON text, and back (presets keep them); false with
    // "WHERE: why".
    std::string toJsonText() const;
    bool fromJsonText(const std::string& text, const std::string& where, std::string& reason);

    const std::vector<KelvraControlMapping>& mappings() const { return mappings_; }
    void add(KelvraControlMapping mapping);
    void clear() { mappings_.clear(); }

    // The next control change maps to `parameter` (replacing what that controller did).
    void learn(const std::string& parameter) { learning_ = parameter; }
    bool isLearning() const { return !learning_.empty(); }
    const std::string& learningParameter() const { return learning_; }

    // The changes a MIDI message makes to the table's parameters (none when nothing maps
    // it), each value inside the parameter's range. A control change while learning is
    // mapped first; `learned` then names the parameter.
    void changesFor(const KelvraMidiMessage& message, const KelvraParameters& table,
                    std::vector<KelvraControlChange>& changes, std::string* learned = nullptr);
    // The preset (1 to 9) a note's press recalls, 0 for none.
    int presetFor(const KelvraMidiMessage& message) const;
    // Whether any mapping takes this message (a parameter's or a preset's).
    bool takes(const KelvraMidiMessage& message) const;
    // The changes the sound's measures make: level and bands 0 to 1.
    void changesForSound(float level, const std::vector<float>& bands,
                         const KelvraParameters& table,
                         std::vector<KelvraControlChange>& changes) const;
    // Whether the map takes the sound at all, and how many bands its mappings read.
    bool readsSound() const;
    int soundBandCount() const;

private:
    std::vector<KelvraControlMapping> mappings_;
    std::string learning_;
};
