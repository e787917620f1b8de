#include "KelvraControlMap.h"

#include <algorithm>

#include "KelvraJson.h"
#include "KelvraJsonFile.h"
#include "KelvraParameters.h"

namespace {

using Json = nlohmann::json;
using Source = KelvraControlMapping::Source;

constexpr int kLargestMidiNumber = 127;
constexpr int kLargestChannel = 16;
constexpr float kMidiSteps = 127.f;
constexpr int kPresetSlots = 9;

bool sameControl(const KelvraControlMapping& a, const KelvraControlMapping& b) {
    return a.source == b.source && a.channel == b.channel && a.number == b.number;
}

bool takesMessage(const KelvraControlMapping& mapping, const KelvraMidiMessage& message) {
    const bool note = message.kind == KelvraMidiMessage::Kind::NoteOn ||
                      message.kind == KelvraMidiMessage::Kind::NoteOff;
    const bool change = message.kind == KelvraMidiMessage::Kind::ControlChange;
    if (!(mapping.source == Source::ControlChange && change) &&
        !(mapping.source == Source::Note && note))
        return false;
    return mapping.number == message.number &&
           (mapping.channel == 0 || mapping.channel == message.channel);
}

// A control's value from 0 to 1 as the parameter's values: scaled into the mapping's range
// (else the parameter's), kept inside the parameter's range, whole where it must be, the
// same for every component.
bool valuesFor(const KelvraControlMapping& mapping, float amount, const KelvraParameter& parameter,
               std::vector<float>& values) {
    using Type = KelvraParameterType;
    float low = mapping.minimum, high = mapping.maximum;
    if (!mapping.hasRange) {
        low = parameter.hasRange ? parameter.minimum[0] : 0.f;
        high = parameter.hasRange ? parameter.maximum[0] : 1.f;
    }
    float value = low + (high - low) * std::clamp(amount, 0.f, 1.f);
    if (parameter.hasRange) value = std::clamp(value, parameter.minimum[0], parameter.maximum[0]);
    switch (parameter.type) {
        case Type::Bool:
        case Type::Event:
            value = amount >= 0.5f ? 1.f : 0.f;
            break;
        case Type::Int:
        case Type::Long:
            value = std::round(value);
            if (!parameter.values.empty()) {
                // The nearest of a long's choices.
                value = static_cast<float>(*std::min_element(
                    parameter.values.begin(), parameter.values.end(), [value](int a, int b) {
                        return std::abs(static_cast<float>(a) - value) <
                               std::abs(static_cast<float>(b) - value);
                    }));
            }
            break;
        default:
            break;
    }
    const int count = parameter.type == Type::Color ? 4 : parameter.componentCount;
    values.assign(static_cast<size_t>(count), value);
    if (parameter.type == Type::Color) values[3] = 1.f;
    return true;
}

bool readMapping(const KelvraJsonField& field, KelvraControlMapping& mapping,
                 std::string& problem) {
    mapping.parameter = field.text("parameter");
    mapping.preset = field.wholeNumber("preset", 0);
    if (field.has("preset") && (!field.has("note") || !mapping.parameter.empty() ||
                                mapping.preset < 1 || mapping.preset > kPresetSlots))
        field.refuse("preset", "a note's preset from 1 to 9, in place of a parameter");
    if (mapping.parameter.empty() && !field.has("preset") && problem.empty())
        field.refuse("parameter", "a name");
    if (field.has("cc") || field.has("note")) {
        const char* key = field.has("cc") ? "cc" : "note";
        mapping.source = field.has("cc") ? Source::ControlChange : Source::Note;
        mapping.number = field.wholeNumber(key, -1);
        if (mapping.number < 0 || mapping.number > kLargestMidiNumber)
            field.refuse(key, "a whole number from 0 to 127");
        mapping.channel = field.wholeNumber("channel", 0);
        if (mapping.channel < 0 || mapping.channel > kLargestChannel)
            field.refuse("channel", "a whole number from 1 to 16");
    } else if (field.has("sound")) {
        const std::string measure = field.text("sound");
        mapping.source = measure == "band" ? Source::SoundBand : Source::SoundLevel;
        if (measure != "band" && measure != "level") field.refuse("sound", "\"level\" or \"band\"");
        mapping.number = field.wholeNumber("band", 0);
        if (mapping.number < 0) field.refuse("band", "a whole number from 0");
    } else {
        field.refuse("cc", "given (or \"note\" or \"sound\")");
    }
    mapping.hasRange = field.has("min") || field.has("max");
    mapping.minimum = static_cast<float>(field.number("min", 0));
    mapping.maximum = static_cast<float>(field.number("max", 1));
    return problem.empty();
}

Json toJson(const std::vector<KelvraControlMapping>& mappings) {
    Json controls = Json::array();
    for (const KelvraControlMapping& mapping : mappings) {
        Json entry;
        switch (mapping.source) {
            case Source::ControlChange:
                entry["cc"] = mapping.number;
                break;
            case Source::Note:
                entry["note"] = mapping.number;
                break;
            case Source::SoundLevel:
                entry["sound"] = "level";
                break;
            case Source::SoundBand:
                entry["sound"] = "band";
                entry["band"] = mapping.number;
                break;
        }
        if (mapping.channel != 0) entry["channel"] = mapping.channel;
        if (mapping.preset != 0) {
            entry["preset"] = mapping.preset;
        } else {
            entry["parameter"] = mapping.parameter;
        }
        if (mapping.hasRange) {
            entry["min"] = mapping.minimum;
            entry["max"] = mapping.maximum;
        }
        controls.push_back(entry);
    }
    return Json{{"controls", controls}};
}

bool fromJson(const Json& json, const std::string& where,
              std::vector<KelvraControlMapping>& mappings, std::string& reason) {
    std::string problem;
    const KelvraJsonField root(json, "", problem);
    std::vector<KelvraControlMapping> read;
    for (const KelvraJsonField& entry : root.objects("controls")) {
        KelvraControlMapping mapping;
        if (!readMapping(entry, mapping, problem)) break;
        read.push_back(mapping);
    }
    if (!problem.empty()) {
        reason = where + ": " + problem;
        return false;
    }
    mappings = std::move(read);
    return true;
}

}  // namespace

bool KelvraControlMap::read(const std::string& path, std::string& reason) {
    Json json;
    return kelvraReadJsonFile(path, json, reason) && fromJson(json, path, mappings_, reason);
}

bool KelvraControlMap::write(const std::string& path, std::string& reason) const {
    return kelvraWriteJsonFile(path, toJson(mappings_), reason);
}

std::string KelvraControlMap::toJsonText() const {
    return toJson(mappings_).dump();
}

bool KelvraControlMap::fromJsonText(const std::string& text, const std::string& where,
                                    std::string& reason) {
    const Json json = kelvraParseJson(text);
    if (json.is_discarded() || !json.is_object()) {
        reason = where + ": not a JSON object";
        return false;
    }
    return fromJson(json, where, mappings_, reason);
}

void KelvraControlMap::add(KelvraControlMapping mapping) {
    mappings_.erase(std::remove_if(mappings_.begin(), mappings_.end(),
                                   [&](const KelvraControlMapping& each) {
                                       return sameControl(each, mapping);
                                   }),
                    mappings_.end());
    mappings_.push_back(std::move(mapping));
}

void KelvraControlMap::changesFor(const KelvraMidiMessage& message, const KelvraParameters& table,
                                  std::vector<KelvraControlChange>& changes, std::string* learned) {
    changes.clear();
    if (!learning_.empty() && message.kind == KelvraMidiMessage::Kind::ControlChange) {
        KelvraControlMapping mapping;
        mapping.number = message.number;
        mapping.channel = message.channel;
        mapping.parameter = learning_;
        add(mapping);
        if (learned != nullptr) *learned = learning_;
        learning_.clear();
    }
    const bool released = message.kind == KelvraMidiMessage::Kind::NoteOff;
    const float amount = released ? 0.f : static_cast<float>(message.value) / kMidiSteps;
    for (const KelvraControlMapping& mapping : mappings_) {
        if (!takesMessage(mapping, message) || mapping.preset != 0) continue;
        const KelvraParameter* parameter = table.find(mapping.parameter);
        if (parameter == nullptr) continue;
        // A note fires an event on its press; the release has nothing to fire.
        if (released && parameter->type == KelvraParameterType::Event) continue;
        // A note's whole press is the top of the range, whatever its velocity.
        const float noteAmount = mapping.source == Source::Note ? (released ? 0.f : 1.f) : amount;
        KelvraControlChange change{mapping.parameter, {}};
        valuesFor(mapping, noteAmount, *parameter, change.values);
        changes.push_back(std::move(change));
    }
}

int KelvraControlMap::presetFor(const KelvraMidiMessage& message) const {
    if (message.kind != KelvraMidiMessage::Kind::NoteOn) return 0;
    for (const KelvraControlMapping& mapping : mappings_)
        if (mapping.preset != 0 && takesMessage(mapping, message)) return mapping.preset;
    return 0;
}

bool KelvraControlMap::takes(const KelvraMidiMessage& message) const {
    return std::any_of(mappings_.begin(), mappings_.end(), [&](const KelvraControlMapping& each) {
        return takesMessage(each, message);
    });
}

void KelvraControlMap::changesForSound(float level, const std::vector<float>& bands,
                                       const KelvraParameters& table,
                                       std::vector<KelvraControlChange>& changes) const {
    changes.clear();
    for (const KelvraControlMapping& mapping : mappings_) {
        float amount = 0;
        if (mapping.source == Source::SoundLevel) {
            amount = level;
        } else if (mapping.source == Source::SoundBand &&
                   static_cast<size_t>(mapping.number) < bands.size()) {
            amount = bands[static_cast<size_t>(mapping.number)];
        } else {
            continue;
        }
        const KelvraParameter* parameter = table.find(mapping.parameter);
        if (parameter == nullptr || parameter->type == KelvraParameterType::Event) continue;
        KelvraControlChange change{mapping.parameter, {}};
        valuesFor(mapping, amount, *parameter, change.values);
        changes.push_back(std::move(change));
    }
}

bool KelvraControlMap::readsSound() const {
    return std::any_of(mappings_.begin(), mappings_.end(), [](const KelvraControlMapping& each) {
        return each.source == Source::SoundLevel || each.source == Source::SoundBand;
    });
}

int KelvraControlMap::soundBandCount() const {
    int count = 0;
    for (const KelvraControlMapping& mapping : mappings_)
        if (mapping.source == Source::SoundBand) count = std::max(count, mapping.number + 1);
    return count;
}
