#include "ofKeyRelease.h"

#include "../app/ofInputState.h"

namespace {

bool isCharacterKey(int key) {
    return key >= 0 && key < OF_KEY_SPECIAL_OFFSET;
}

// Ctrl keeps the low five bits of the codes from '@' to '~', and Shift moves a letter (and
// on many layouts a bracket) by 32 within that range: what is left once both are undone.
int withoutShiftOrCtrl(int key) {
    return key >= '@' && key <= '~' ? key & 0x1F : key;
}

template <typename Matches>
int firstHeldCharacterKey(Matches matches) {
    for (int key = 0; key < OF_KEY_SPECIAL_OFFSET; ++key) {
        if (ofGetKeyPressed(key) && matches(key)) return key;
    }
    return -1;
}

}  // namespace

int kitDetail::keyReleasedAs(int releasedKey) {
    if (!isCharacterKey(releasedKey) || ofGetKeyPressed(releasedKey)) return releasedKey;
    const int sameKey = firstHeldCharacterKey(
        [&](int key) { return withoutShiftOrCtrl(key) == withoutShiftOrCtrl(releasedKey); });
    if (sameKey >= 0) return sameKey;
    const int anyKey = firstHeldCharacterKey([](int) { return true; });
    return anyKey >= 0 ? anyKey : releasedKey;
}
