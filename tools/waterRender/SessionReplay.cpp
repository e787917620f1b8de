#include "SessionReplay.h"

#include <algorithm>

#include "ofAppHeadlessWindow.h"
#include "ofInputEvents.h"
#include "ofMain.h"
#include "ofUpdateGate.h"

namespace {

bool holds(const std::vector<int>& keys, int key) {
    return std::binary_search(keys.begin(), keys.end(), key);
}

}  // namespace

bool SessionReplay::prepare(const ofSession& recorded, std::string& reason) {
    session_ = &recorded;
    frameCount_ = 0;
    const std::vector<ofSessionUpdate>& updates = recorded.updates;
    if (updates.empty()) {
        reason = "the session has no updates";
        return false;
    }
    // The frames never decrease, so two updates of one frame stand side by side.
    for (size_t i = 2; i < updates.size(); ++i) {
        if (updates[i].frame == updates[i - 1].frame) {
            reason = "frame " + std::to_string(updates[i].frame) +
                     " has two updates; the kit runs one per frame";
            return false;
        }
    }
    frameCount_ = updates.back().frame + 1;
    return true;
}

// The idle updates are ordered by frame: a frame's is found by halving, and a frame
// without one costs nothing to keep.
int SessionReplay::updateIn(int frame) const {
    if (frame < 0 || frame >= frameCount_) return -1;
    const std::vector<ofSessionUpdate>& updates = session_->updates;
    const auto found =
        std::lower_bound(updates.begin() + 1, updates.end(), frame,
                         [](const ofSessionUpdate& update, int f) { return update.frame < f; });
    return found != updates.end() && found->frame == frame
               ? static_cast<int>(found - updates.begin())
               : -1;
}

bool SessionReplay::livePace(int framesPerSecond, std::vector<int>& repeats,
                             std::string& reason) const {
    const std::vector<ofSessionUpdate>& updates = session_->updates;
    if (updates.front().timeMicros < 0) {
        reason = "the session holds no update times (version 1), so it has no live pace";
        return false;
    }
    // Each displayed frame's live time: its update's, or the last one before it.
    const long long start = updates.front().timeMicros;
    std::vector<long long> shownFrom(static_cast<size_t>(frameCount()));
    long long time = start;
    for (int frame = 0; frame < frameCount(); ++frame) {
        const int update = frame > 0 ? updateIn(frame) : -1;
        if (update >= 0) time = updates[static_cast<size_t>(update)].timeMicros;
        shownFrom[static_cast<size_t>(frame)] = time - start;
    }
    // Output frame k is due at k * 10^6 / fps microseconds; compared as k * 10^6 against
    // time * fps so that no rounding moves a frame.
    repeats.assign(shownFrom.size(), 0);
    const long long lastDue = shownFrom.back() * framesPerSecond;
    size_t shown = 0;
    for (long long k = 0; k * 1000000 <= lastDue; ++k) {
        while (shown + 1 < shownFrom.size() &&
               shownFrom[shown + 1] * framesPerSecond <= k * 1000000)
            ++shown;
        ++repeats[shown];
    }
    return true;
}

void SessionReplay::attach(ofAppHeadlessWindow& window) {
    feeding_ = window.addBeforeUpdate([this, &window](int frame) { feed(window, frame); });
    gate_ = ofAddUpdateGate([this](int frame) { return updateIn(frame) >= 0; });
}

void SessionReplay::setEventTaker(std::function<void(const ofSessionEvent&)> taker) {
    takeEvent_ = std::move(taker);
}

void SessionReplay::feed(ofAppHeadlessWindow& window, int frame) const {
    const int found = updateIn(frame);
    if (found < 0) return;
    const size_t index = static_cast<size_t>(found);
    const ofSessionUpdate& now = session_->updates[index];
    if (now.windowWidth != window.getWidth() || now.windowHeight != window.getHeight()) {
        window.setWindowShape(now.windowWidth, now.windowHeight);
    }
    ofNotifyMouseMoved(now.pointerX, now.pointerY);
    const std::vector<int>& before = session_->updates[index - 1].keys;
    for (int key : before) {
        if (!holds(now.keys, key)) ofNotifyKeyReleased(key);
    }
    // Escape ends the demo before any update sees it, so a live session never holds it.
    for (int key : now.keys) {
        if (!holds(before, key) && key != OF_KEY_ESC) ofNotifyKeyPressed(key);
    }
    if (takeEvent_) {
        for (const ofSessionEvent& event : now.events) takeEvent_(event);
    }
}
