#include "ScriptedInput.h"

#include <utility>

#include "ofInputEvents.h"

namespace {

// The button a scripted pointer holds: the first (left) one.
constexpr int kScriptedButton = 0;

}  // namespace

ScriptedInput::ScriptedInput(PointerScript pointer, KeyScript keys, int key)
    : pointer_(std::move(pointer)), stretches_(keys.stretches()), key_(key) {}

void ScriptedInput::feed(int frame) const {
    feedKey(frame);
    feedPointer(frame);
}

// Stretches that overlap or touch are merged, so that overlapping holds simply join.
void ScriptedInput::feedKey(int frame) const {
    for (const KeyHold& stretch : stretches_) {
        if (frame == stretch.first) ofNotifyKeyPressed(key_);
        if (frame == stretch.last + 1) ofNotifyKeyReleased(key_);
    }
}

void ScriptedInput::feedPointer(int frame) const {
    if (frame == 0 || pointer_.empty()) return;
    const PointerPosition now = pointer_.at(frame);
    const bool wasDown = pointer_.at(frame - 1).down;
    if (now.down && !wasDown) {
        ofNotifyMousePressed(now.x, now.y, kScriptedButton);
    } else if (!now.down && wasDown) {
        ofNotifyMouseReleased(now.x, now.y, kScriptedButton);
    } else if (now.down) {
        ofNotifyMouseDragged(now.x, now.y, kScriptedButton);
    } else {
        ofNotifyMouseMoved(now.x, now.y);
    }
}
