#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ofHooks.h"
#include "ofSession.h"

class ofAppHeadlessWindow;

// Plays a session recorded by the demo on the headless window, update for update: before
// each frame's update the window takes the size, and the kit the pointer and keys, that
// the live update saw, and a frame in which the live window system ran no update runs
// none; the events the live demo recorded with an update are handed over right before it.
// The water depends on updates, not on time, so with the fixed clock the bounce map after
// each frame is the live run's.
class SessionReplay {
public:
    // False and a reason when the session holds what no headless run can repeat: more
    // than one update in a frame besides frame 0's start-up one.
    bool prepare(const ofSession& session, std::string& reason);
    // Frames to display: up to the last one with an update.
    int frameCount() const { return frameCount_; }

    // For as long as the replay lives: the session fed to the window before each frame's
    // update, and the updates the live run did not have left out.
    void attach(ofAppHeadlessWindow& window);
    // The live run's pace at `framesPerSecond` output frames a second of its clock: for each
    // displayed frame, how many output frames show it. Output frame k shows what the live
    // window showed at k / framesPerSecond seconds after the first update, the frame of the
    // latest update by then, so frames repeat where the live run was slower and are left
    // out where it was faster; the last update's frame is shown once its time has come.
    // False and a reason for a session without times (version 1).
    bool livePace(int framesPerSecond, std::vector<int>& repeats, std::string& reason) const;
    // Where the session's events go, each right before the update it belongs to.
    void setEventTaker(std::function<void(const ofSessionEvent&)> taker);

private:
    void feed(ofAppHeadlessWindow& window, int frame) const;
    // The index of the frame's idle update in the session, -1 for none. The session's
    // first update is the kit's start-up one, which runs before any input can arrive.
    int updateIn(int frame) const;

    const ofSession* session_ = nullptr;
    int frameCount_ = 0;
    ofHookHandle feeding_, gate_;
    std::function<void(const ofSessionEvent&)> takeEvent_;
};
