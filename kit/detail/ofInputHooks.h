#pragma once

// The loop's side of the input state (a private header: applications use ofInputState.h):
// what the input entry points record.
void ofSetMousePosition(int x, int y);
void ofSetKeyHeld(int key, bool held);
// The button of the last press, for window systems whose drag events do not name it.
void ofSetHeldButton(int button);
int ofGetHeldButton();
// No key held, pointer at (0, 0).
void ofResetInputState();
