/*
 * Keeps the values a person set alive across builds. Each build replaces names_, while kept_
 * lasts: takeProgram puts the comments' ranges into the new table, then restoreValues sets the
 * kept values again, in that order so that they are checked against the new ranges.
 */
#include "PlayerParameters.h"

#include <algorithm>

#include "DeclaredUniforms.h"

void PlayerParameters::takeProgram(const KelvraProgramSource& source, KelvraParameters& table) {
    names_.clear();
    for (const KelvraParameter& parameter : source.parameters) names_.push_back(parameter.name);
    for (const DeclaredUniform& uniform : findDeclaredUniforms(source)) {
        // A uniform the program does not use is not in the table and has no widget.
        const KelvraParameter* entry = table.find(uniform.name);
        if (entry == nullptr ||
            std::find(names_.begin(), names_.end(), uniform.name) != names_.end())
            continue;
        names_.push_back(uniform.name);
        if (!uniform.hasRange) continue;
        KelvraParameter ranged = *entry;
        ranged.hasRange = true;
        // The comment gives one range, so the components of a vector all share the same limits.
        ranged.minimum.fill(uniform.minimum);
        ranged.maximum.fill(uniform.maximum);
        table.add(std::move(ranged));
    }
}

void PlayerParameters::restoreValues(KelvraParameters& table) {
    std::string reason;
    // The predicate also does the restoring: its last test sets the value, and is reached only
    // when type and size match.
    kept_.erase(std::remove_if(kept_.begin(), kept_.end(),
                               [&](const Kept& kept) {
                                   const KelvraParameter* entry = table.find(kept.name);
                                   return entry == nullptr || entry->type != kept.type ||
                                          entry->componentCount != kept.componentCount ||
                                          !table.set(kept.name, kept.values, reason);
                               }),
                kept_.end());
}

bool PlayerParameters::set(KelvraParameters& table, const std::string& name,
                           const std::vector<float>& values, std::string& reason) {
    if (!table.set(name, values, reason)) return false;
    const KelvraParameter& entry = *table.find(name);
    // An event is for the frame it was set in, not for every build after it.
    if (entry.type == KelvraParameterType::Event) return true;
    auto kept = std::find_if(kept_.begin(), kept_.end(),
                             [&](const Kept& each) { return each.name == name; });
    // A name has one entry, so setting it again overwrites the old value; the 0 and the empty list
    // are placeholders filled just below.
    if (kept == kept_.end()) kept = kept_.insert(kept_.end(), Kept{name, entry.type, 0, {}});
    kept->type = entry.type;
    kept->componentCount = entry.componentCount;
    kept->values = values;
    return true;
}
