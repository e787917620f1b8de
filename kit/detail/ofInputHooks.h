#pragma once

#include <bitset>

#include "../app/ofInputState.h"

// The loop's side of the input state (a private header: applications use ofInputState.h):
// what the input entry points record.
void ofSetMousePosition(int x, int y);
void ofSetKeyHeld(int key, bool held);
// The button of the last press, for window systems whose drag events do not name it.
void ofSetHeldButton(int button);
int ofGetHeldButton();
// No key held, pointer at (0, 0).
void ofResetInputState();

// Character codes and special keys (window-system codes from 0 to 255, offset by 256).
constexpr int kKeyCodeCount = 2 * OF_KEY_SPECIAL_OFFSET;

// The input's part of the kit state.
struct ofInputRecord {
    int mouseX = 0, mouseY = 0;
    // The button of the last press, which a window system's drag events do not name.
    int heldButton = 0;
    std::bitset<kKeyCodeCount> heldKeys;
};
