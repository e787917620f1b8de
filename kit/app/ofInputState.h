#pragma once

// The pointer's last delivered window position (origin top-left, y down).
int ofGetMouseX();
int ofGetMouseY();

// Keys are character codes, or a window system's special-key code plus this offset.
constexpr int OF_KEY_SPECIAL_OFFSET = 256;
constexpr int OF_KEY_ESC = 27;

// Whether the key is held; -1 asks whether any key is.
bool ofGetKeyPressed(int key = -1);
