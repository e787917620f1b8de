#include "ofInputState.h"

#include "../detail/ofInputHooks.h"
#include "../detail/ofKitState.h"

namespace {

bool isKeyCode(int key) {
    return key >= 0 && key < kKeyCodeCount;
}

ofInputRecord& state() {
    return *ofKit().input;
}

}  // namespace

int ofGetMouseX() {
    return state().mouseX;
}

int ofGetMouseY() {
    return state().mouseY;
}

bool ofGetKeyPressed(int key) {
    const std::bitset<kKeyCodeCount>& held = state().heldKeys;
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

void ofSetHeldButton(int button) {
    state().heldButton = button;
}

int ofGetHeldButton() {
    return state().heldButton;
}

void ofResetInputState() {
    state() = ofInputRecord{};
}
