#include "KelvraKeyboardImage.h"

#include "ofInputState.h"

namespace {

constexpr int kRows = 3;

// freeglut's special keys, as the kit numbers them after OF_KEY_SPECIAL_OFFSET, and the
// browser's codes for them.
struct SpecialKey {
    int special;
    int browser;
};
constexpr SpecialKey kSpecialKeys[] = {
    {100, 37}, {101, 38}, {102, 39}, {103, 40},  // left, up, right, down
    {104, 33}, {105, 34}, {106, 36}, {107, 35},  // page up, page down, home, end
    {108, 45},                                   // insert
    {112, 16}, {113, 16}, {114, 17}, {115, 17},  // shift, control (left and right)
    {116, 18}, {117, 18},                        // alt
};
constexpr int kFunctionKeys = 12;  // F1 to F12: special 1 to 12, browser 112 to 123

}  // namespace

int kelvraBrowserKeyCode(int kitKey) {
    if (kitKey >= 'a' && kitKey <= 'z') return kitKey - 'a' + 'A';
    if ((kitKey >= 'A' && kitKey <= 'Z') || (kitKey >= '0' && kitKey <= '9')) return kitKey;
    switch (kitKey) {
        case ' ':
        case 8:   // backspace
        case 9:   // tab
        case 13:  // enter
        case 27:  // escape
            return kitKey;
        case 127:  // delete
            return 46;
        default:
            break;
    }
    const int special = kitKey - OF_KEY_SPECIAL_OFFSET;
    if (special >= 1 && special <= kFunctionKeys) return 111 + special;
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.special == special) return key.browser;
    }
    return -1;
}

KelvraKeysHeld kelvraKitKeysHeld() {
    KelvraKeysHeld held;
    if (!ofGetKeyPressed()) return held;
    for (int key = 0; key < 2 * OF_KEY_SPECIAL_OFFSET; ++key) {
        const int code = kelvraBrowserKeyCode(key);
        if (code >= 0 && ofGetKeyPressed(key)) held.set(static_cast<size_t>(code));
    }
    return held;
}

void KelvraKeyboardImage::allocate() {
    texels_.assign(static_cast<size_t>(kKelvraKeyCodeCount) * kRows * 4, 0);
    texture_.allocate(kKelvraKeyCodeCount, kRows, GL_RGBA8, GL_TEXTURE_2D);
    reset();
}

void KelvraKeyboardImage::reset() {
    held_.reset();
    toggled_.reset();
    update(held_);
}

void KelvraKeyboardImage::update(const KelvraKeysHeld& held) {
    const KelvraKeysHeld pressed = held & ~held_;
    toggled_ ^= pressed;
    held_ = held;
    const KelvraKeysHeld* rows[kRows] = {&held_, &pressed, &toggled_};
    for (int row = 0; row < kRows; ++row) {
        for (int key = 0; key < kKelvraKeyCodeCount; ++key) {
            const size_t at = (static_cast<size_t>(row) * kKelvraKeyCodeCount + key) * 4;
            texels_[at] = rows[row]->test(static_cast<size_t>(key)) ? 255 : 0;
            texels_[at + 3] = 255;
        }
    }
    upload();
}

void KelvraKeyboardImage::upload() {
    if (texture_.isAllocated()) texture_.loadData(texels_.data(), kKelvraKeyCodeCount, kRows);
}
