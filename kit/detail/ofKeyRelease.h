#pragma once

namespace kitDetail {

// The held key that a key release from the window system stands for. A window system
// gives a character key's code as the modifiers make it at the moment of each event, so a
// key pressed as 'a' comes back released as 'A' when Shift went down meanwhile, or as 1
// with Ctrl. A release is the release of the key that was pressed, whatever the
// modifiers did in between: this finds that key among the held ones, so that no key is
// left held once every key is up.
//
// A code that is held is its own release. Otherwise a held character key whose code
// Shift or Ctrl would turn into the released one (letters by case, the ASCII pairs Ctrl
// folds together) is the key; failing that, for a layout whose Shift moves other keys
// (Shift turns '1' into '!' on most), any held character key is, since every press has
// exactly one release. A special key's code does not change with the modifiers.
int keyReleasedAs(int releasedKey);

}  // namespace kitDetail
