#include "KelvraPresets.h"

#include <sys/stat.h>

#include "KelvraJson.h"
#include "KelvraJsonFile.h"
#include "KelvraParameters.h"

namespace {

using Json = nlohmann::json;

bool inBank(int slot) {
    return slot >= 1 && slot <= KelvraPresets::kSlots;
}

bool exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

}  // namespace

bool KelvraPresets::read(const std::string& path, std::string& reason) {
    path_ = path;
    slots_ = {};
    if (!exists(path)) return true;
    Json json;
    if (!kelvraReadJsonFile(path, json, reason)) return false;
    std::string problem;
    const KelvraJsonField root(json, "", problem);
    for (const auto& [name, preset] : root.namedObjects("presets")) {
        const int slot = name.size() == 1 ? name[0] - '0' : 0;
        if (!inBank(slot)) {
            reason = path + ": presets." + name + " is not a slot from 1 to 9";
            return false;
        }
        Slot& kept = slots_[static_cast<size_t>(slot - 1)];
        const KelvraJsonField parameters = preset.object("parameters");
        for (const auto& item : parameters.value().items())
            kept.values.push_back({item.key(), parameters.numbers(item.key().c_str())});
        // A preset written by hand without controls leaves the map as it is.
        if (preset.has("controls"))
            kept.controls = Json{{"controls", preset.value()["controls"]}}.dump();
        kept.saved = true;
        KelvraControlMap check;
        if (!problem.empty()) break;
        if (!kept.controls.empty() &&
            !check.fromJsonText(kept.controls, path + ": presets." + name, reason))
            return false;
    }
    if (!problem.empty()) {
        reason = path + ": " + problem;
        return false;
    }
    return true;
}

bool KelvraPresets::has(int slot) const {
    return inBank(slot) && slots_[static_cast<size_t>(slot - 1)].saved;
}

bool KelvraPresets::save(int slot, const KelvraParameters& table, const KelvraControlMap& map,
                         std::string& reason) {
    if (!inBank(slot)) {
        reason = "there is no preset " + std::to_string(slot) + " (1 to 9)";
        return false;
    }
    Slot saved;
    saved.saved = true;
    for (const KelvraParameter& parameter : table.entries()) {
        if (parameter.type == KelvraParameterType::Event || !parameter.given) continue;
        const auto first = parameter.value.begin();
        saved.values.push_back(
            {parameter.name, std::vector<float>(first, first + parameter.componentCount)});
    }
    saved.controls = map.toJsonText();

    Json bank = Json::object();
    for (int each = 1; each <= kSlots; ++each) {
        const Slot& kept = each == slot ? saved : slots_[static_cast<size_t>(each - 1)];
        if (!kept.saved) continue;
        Json parameters = Json::object();
        for (const KelvraControlChange& value : kept.values)
            parameters[value.parameter] = value.values;
        Json preset{{"parameters", parameters}};
        if (!kept.controls.empty()) preset["controls"] = kelvraParseJson(kept.controls)["controls"];
        bank[std::to_string(each)] = preset;
    }
    if (!kelvraWriteJsonFile(path_, Json{{"presets", bank}}, reason)) return false;
    slots_[static_cast<size_t>(slot - 1)] = std::move(saved);
    return true;
}

bool KelvraPresets::recall(int slot, const KelvraParameters& table,
                           std::vector<KelvraControlChange>& changes, KelvraControlMap& map,
                           std::vector<std::string>& missing) {
    changes.clear();
    missing.clear();
    if (!has(slot)) return false;
    Slot& kept = slots_[static_cast<size_t>(slot - 1)];
    for (const KelvraControlChange& value : kept.values) {
        if (table.find(value.parameter) != nullptr) {
            changes.push_back(value);
        } else if (!kept.missingTold) {
            missing.push_back(value.parameter);
        }
    }
    kept.missingTold = true;
    std::string reason;
    if (!kept.controls.empty()) map.fromJsonText(kept.controls, path_, reason);
    return true;
}
