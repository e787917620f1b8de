#include "KelvraStageControls.h"

#include <cstdio>
#include <cstring>

#include "KelvraParameters.h"

namespace {

const char kShiftedDigits[] = "!@#$%^&*(";

}  // namespace

bool KelvraStageControls::openMidi(const std::string& port, std::string& reason) {
    return midi_.open(port, program_, reason);
}

bool KelvraStageControls::readMap(const std::string& path, std::string& reason) {
    return map_.read(path, reason);
}

bool KelvraStageControls::readPresets(const std::string& path, std::string& reason) {
    return presets_.read(path, reason);
}

void KelvraStageControls::poll(const KelvraParameters& table, const Handlers& handlers) {
    midi_.poll([&](const KelvraMidiMessage& message) {
        if (message.kind == KelvraMidiMessage::Kind::ProgramChange) {
            handlers.recall(message.number + 1);
            return;
        }
        if (const int slot = map_.presetFor(message); slot != 0) {
            handlers.recall(slot);
            return;
        }
        const bool note = message.kind == KelvraMidiMessage::Kind::NoteOn ||
                          message.kind == KelvraMidiMessage::Kind::NoteOff;
        if (note && !map_.takes(message)) {
            if (handlers.unmappedNote) handlers.unmappedNote(message);
            return;
        }
        std::string learned;
        map_.changesFor(message, table, changes_, &learned);
        if (!learned.empty())
            std::fprintf(stderr, "%s: control change %d (channel %d) now moves %s\n",
                         program_.c_str(), message.number, message.channel, learned.c_str());
        for (const KelvraControlChange& change : changes_) handlers.change(change);
    });
}

bool KelvraStageControls::recall(int slot, const KelvraParameters& table,
                                 std::vector<KelvraControlChange>& changes) {
    std::vector<std::string> missing;
    if (!presets_.recall(slot, table, changes, map_, missing)) {
        std::fprintf(stderr, "%s: preset %d is %s\n", program_.c_str(), slot,
                     hasPresets() ? "empty" : "not there (no --presets)");
        return false;
    }
    if (!missing.empty()) {
        std::string names;
        for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "%s: preset %d names parameters there are no longer: %s\n",
                     program_.c_str(), slot, names.c_str());
    }
    return true;
}

bool KelvraStageControls::save(int slot, const KelvraParameters& table) {
    std::string reason;
    if (!presets_.save(slot, table, map_, reason)) {
        std::fprintf(stderr, "%s: preset %d is not saved: %s\n", program_.c_str(), slot,
                     reason.c_str());
        return false;
    }
    std::fprintf(stderr, "%s: preset %d saved in %s\n", program_.c_str(), slot,
                 presets_.path().c_str());
    return true;
}

int kelvraPresetRecallKey(int key) {
    return key >= '1' && key <= '9' ? key - '0' : 0;
}

int kelvraPresetSaveKey(int key) {
    if (key <= 0 || key > 127) return 0;
    const char* found = std::strchr(kShiftedDigits, key);
    return found != nullptr ? static_cast<int>(found - kShiftedDigits) + 1 : 0;
}
