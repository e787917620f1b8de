#include "ofInputState.h"

#include <bitset>

namespace {

// Character codes and special keys (window-system codes from 0 to 255, offset by 256).
constexpr int keyCodeCount = 2 * OF_KEY_SPECIAL_OFFSET;

bool isKeyCode(int key) {
    return key >= 0 && key < keyCodeCount;
}

struct InputState {
    int mouseX = 0, mouseY = 0;
    std::bitset<keyCodeCount> heldKeys;
};

InputState& state() {
    static InputState s;
    return s;
}

}  // namespace

int ofGetMouseX() {
    return state().mouseX;
}

int ofGetMouseY() {
    return state().mouseY;
}

bool ofGetKeyPressed(int key) {
    const std::bitset<keyCodeCount>& held = state().heldKeys;
    if (key == -1) return held.any();
    return isKeyCode(key) && held.test(static_cast<size_t>(key));
}

void ofSetMousePosition(int x, int y) {
    state().mouseX = x;
    state().mouseY = y;
}

void ofSetKeyHeld(int key, bool held) {
    if (isKeyCode(key)) state().heldKeys.set(static_cast<size_t>(key), held);
}

void ofResetInputState() {
    state().heldKeys.reset();
    ofSetMousePosition(0, 0);
}
