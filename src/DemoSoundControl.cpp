#include "DemoSoundControl.h"

#include <algorithm>

#include "DemoCommandLine.h"
#include "KelvraParameters.h"

namespace {

KelvraControlMapping soundMapping(KelvraControlMapping::Source source, int band,
                                  const char* parameter, float minimum, float maximum) {
    KelvraControlMapping mapping;
    mapping.source = source;
    mapping.number = band;
    mapping.parameter = parameter;
    mapping.hasRange = true;
    mapping.minimum = minimum;
    mapping.maximum = maximum;
    return mapping;
}

bool holds(const KelvraParameters& table, const KelvraControlChange& change) {
    const KelvraParameter* parameter = table.find(change.parameter);
    return parameter != nullptr &&
           std::equal(change.values.begin(), change.values.end(), parameter->value.begin());
}

}  // namespace

KelvraControlMap DemoSoundControl::defaultMap() {
    using Source = KelvraControlMapping::Source;
    constexpr int kBass = 0, kTreble = KelvraSoundAnalysis::kBandCount - 1;
    KelvraControlMap map;
    map.add(soundMapping(Source::SoundLevel, 0, "rainRate", 0.f, 4.f));
    map.add(soundMapping(Source::SoundBand, kBass, "brushRadius", 5.f, 20.f));
    map.add(soundMapping(Source::SoundBand, kTreble, "brushGrey", 125.f, 255.f));
    return map;
}

std::string DemoSoundControl::nameFromCommandLine(const std::string& typed) {
    return ofSoundInput::isDeviceName(typed) ? typed : pictureFromCommandLine(typed);
}

bool DemoSoundControl::open(const std::string& name, std::string& reason) {
    if (sound_.open(name)) return true;
    reason = sound_.getError();
    return false;
}

void DemoSoundControl::update(double seconds, const KelvraParameters& table,
                              std::vector<KelvraControlChange>& changes) {
    sound_.update(seconds);
    sound_.getBands(bands_);
    map_.changesForSound(sound_.getLevel(), bands_, table, changes);
    changes.erase(std::remove_if(
                      changes.begin(), changes.end(),
                      [&table](const KelvraControlChange& change) { return holds(table, change); }),
                  changes.end());
}
