#pragma once

#include <string>
#include <vector>

#include "KelvraFormatEffect.h"
#include "PlayerMode.h"
#include "PlayerOptions.h"
#include "PlayerProgram.h"
#include "ofMain.h"

// One frame of the player as the window and the files see it: the state the effect's
// update is given, the window's title, the output drawn, and the saves asked for with s or
// the panel, written once the output is in the window.
class PlayerFrame {
public:
    PlayerFrame(const PlayerOptions& options, const std::string& fileName, PlayerMode mode);

    // A recording's clock and date are fixed, so every run gives the same pixels; a live
    // run has the real date. `continues`: the effect ran a frame before this one, so the
    // time since it counts.
    KelvraFrameState state(float time, bool continues, bool pointerDown);
    // The file's name, the frame rate and whether the player is paused, at most twice a
    // second, or at once after showTitleNow.
    void showTitle(bool paused);
    void showTitleNow() { titleShownAt_ = -1; }
    void askToSave() { ++savesPending_; }
    // The output, then every save asked for since the last draw.
    void drawOutput(PlayerProgram& program);

private:
    void savePicture(PlayerProgram& program);

    const PlayerOptions& options_;
    const std::string& fileName_;
    PlayerMode mode_;
    float lastTime_ = 0;
    // Each press of s asks; the next draw saves as many, once the output is in the window.
    int savesPending_ = 0;
    int nextPictureNumber_ = 1;
    ofFbo saveTarget_;
    std::vector<unsigned char> savedPixels_;
    float titleShownAt_ = -1;
    std::string title_;
};
