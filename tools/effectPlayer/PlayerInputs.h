#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FeedbackEffect.h"
#include "KelvraFormatEffect.h"
#include "PlayerOptions.h"
#include "ofMain.h"
#include "ofVideoPlayer.h"

// The player's pictures and videos, laid out as --fit asks, and how they reach the
// effect: drawn into the framework's inputs, or handed to a format as textures (a video's
// new frames each time they come).
class PlayerInputs {
public:
    explicit PlayerInputs(const PlayerOptions& options) : options_(options) {}

    // Loads every picture and video of the command line; a video's first frame is in its
    // texture before any input is filled.
    void load();
    // The effect makes new, opaque black inputs whenever the number of names in its text
    // changes; the pictures then go in again.
    void fillIfNew(FeedbackEffect& effect, const std::string& fileName);
    // The pictures go to a format's inputs in order, the program's own after them.
    void fillFormat(KelvraFormatEffect& effect);
    // Each video's new frame, if it has one, into the framework's input or the format's
    // fitted frame. Videos stand still while the player is paused.
    void showNewFrames(bool paused, FeedbackEffect& effect, bool runsFormat);
    // Each video back to its first frame, shown at once as at the start.
    void rewind(FeedbackEffect& effect, bool runsFormat);

private:
    const ofTexture& pictureTexture(size_t n);
    void drawPictureInto(FeedbackEffect& effect, int n);
    void drawVideoFrame(size_t n, double x, double y) const;
    void allocateFittedVideo(size_t n);
    void drawFittedVideo(size_t n);
    void takeNewVideoFrame(size_t n, FeedbackEffect& effect, bool runsFormat);

    const PlayerOptions& options_;
    // Each picture as it lands in its input, and where. A video's entry in videos_ plays
    // in place of its (empty) still; stills have none there.
    std::vector<std::unique_ptr<ofImage>> pictures_;
    std::vector<std::unique_ptr<ofVideoPlayer>> videos_;
    // With --fit, each video's fitted frame for the formats (none for stills).
    std::vector<std::unique_ptr<ofFbo>> fittedVideos_;
    std::vector<ofPictureLayout> layouts_;
    std::vector<std::unique_ptr<ofImage>> importedPictures_;
    const ofFbo* filledInputs_ = nullptr;
};
