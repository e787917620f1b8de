#pragma once

#include <bitset>
#include <vector>

#include "ofTexture.h"

// Shadertoy's key codes, the browser's keyCode: 'A' to 'Z' are 65 to 90, the arrows 37
// to 40, space 32. Up to 256 of them.
constexpr int kKelvraKeyCodeCount = 256;
using KelvraKeysHeld = std::bitset<kKelvraKeyCodeCount>;

// The browser's key code for one of the kit's keys (a character, or a window system's
// special key plus OF_KEY_SPECIAL_OFFSET), or -1 for a key without one.
int kelvraBrowserKeyCode(int kitKey);
// The browser's key codes of the kit's keys held now, the window's and a recording's
// scripted keys alike.
KelvraKeysHeld kelvraKitKeysHeld();

// Shadertoy's keyboard texture, 256 x 3: row 0 the keys held, row 1 those pressed since
// the update before, row 2 each key's toggle, flipped at every press; 255 in red where
// set, else 0. A 2-D texture, read at texel centres.
class KelvraKeyboardImage {
public:
    void allocate();
    // Nothing held, nothing toggled.
    void reset();
    void update(const KelvraKeysHeld& held);
    const ofTexture& texture() const { return texture_; }

private:
    void upload();

    ofTexture texture_;
    KelvraKeysHeld held_, toggled_;
    std::vector<unsigned char> texels_;
};
