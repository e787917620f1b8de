#pragma once

#include <string>
#include <vector>

#include "ofTexture.h"

// Lines of text over the top of the window, in the kit's bitmap font on a dark panel, for
// what a person must see while the picture keeps running: why the program did not build,
// that the file went away. Empty, it draws nothing.
class MessageOverlay {
public:
    // At most this many lines show; a line wider than the window is wrapped.
    static constexpr int kLargestLineCount = 12;
    // The text's colour, on a panel of black at 80 % cover.
    static constexpr int kTextRed = 255, kTextGreen = 200, kTextBlue = 60;

    // Needs the GL context (the panel is a texture of its own).
    void setup();
    // Replaces the lines, wrapped for a window this many pixels wide.
    void show(const std::vector<std::string>& lines, int windowWidth);
    void clear() { wrapped_.clear(); }
    bool isShowing() const { return !wrapped_.empty(); }
    const std::vector<std::string>& getLines() const { return wrapped_; }

    void draw() const;

    // Where line i's text is anchored, as ofDrawBitmapString takes it.
    static int textX() { return kMargin; }
    static int textY(int line) { return kMargin + kAscent + line * kLineHeight; }

private:
    static constexpr int kMargin = 6;
    static constexpr int kAscent = 11;
    static constexpr int kLineHeight = 16;
    static constexpr int kCharacterWidth = 8;

    ofTexture panel_;
    std::vector<std::string> wrapped_;
    int panelWidth_ = 0;
};
