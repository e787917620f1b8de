#pragma once

#include <bitset>

#include "../app/ofInputState.h"

namespace kitDetail {

// The loop's side of the input state (a private header: applications use ofInputState.h):
// what the input entry points record.
void setMousePosition(int x, int y);
void setKeyHeld(int key, bool held);
// The button of the last press, for window systems whose drag events do not name it.
void setHeldButton(int button);
int getHeldButton();
// No key held, pointer at (0, 0).
void resetInputState();

// Character codes and special keys (window-system codes from 0 to 255, offset by 256).
constexpr int kKeyCodeCount = 2 * OF_KEY_SPECIAL_OFFSET;

// The input's part of the kit state.
struct InputRecord {
    int mouseX = 0, mouseY = 0;
    // The button of the last press, which a window system's drag events do not name.
    int heldButton = 0;
    std::bitset<kKeyCodeCount> heldKeys;
};

}  // namespace kitDetail
