/*
 * Keeps the pointer position, the held keys and the last pressed button in the kit's single input
 * record. The kitDetail setters write it, the getters read it, and a reset replaces the whole
 * record at once.
 */
#include "ofInputState.h"

#include "../detail/ofInputHooks.h"
#include "../detail/ofKitState.h"

namespace {

bool isKeyCode(int key) {
    return key >= 0 && key < kitDetail::kKeyCodeCount;
}

kitDetail::InputRecord& state() {
    return *kitDetail::kit().input;
}

}  // namespace

int ofGetMouseX() {
    return state().mouseX;
}

int ofGetMouseY() {
    return state().mouseY;
}

bool ofGetKeyPressed(int key) {
    const std::bitset<kitDetail::kKeyCodeCount>& held = state().heldKeys;
    if (key == -1) return held.any();
    // The range check comes first because bitset::test throws for a position outside the set; key
    // 512 simply answers false.
    return isKeyCode(key) && held.test(static_cast<size_t>(key));
}

void kitDetail::setMousePosition(int x, int y) {
    state().mouseX = x;
    state().mouseY = y;
}

void kitDetail::setKeyHeld(int key, bool held) {
    if (isKeyCode(key)) state().heldKeys.set(static_cast<size_t>(key), held);
}

void kitDetail::setHeldButton(int button) {
    state().heldButton = button;
}

int kitDetail::getHeldButton() {
    return state().heldButton;
}

void kitDetail::resetInputState() {
    state() = kitDetail::InputRecord{};
}
