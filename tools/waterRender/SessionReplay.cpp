#include "SessionReplay.h"

#include <algorithm>

#include "app/ofAppHeadlessWindow.h"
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
    updateOfFrame_.clear();
    if (recorded.updates.empty()) {
        reason = "the session has no updates";
        return false;
    }
    updateOfFrame_.assign(static_cast<size_t>(recorded.updates.back().frame) + 1, -1);
    for (size_t i = 1; i < recorded.updates.size(); ++i) {
        int& slot = updateOfFrame_[recorded.updates[i].frame];
        if (slot >= 0) {
            reason = "frame " + std::to_string(recorded.updates[i].frame) +
                     " has two updates; the kit runs one per frame";
            return false;
        }
        slot = static_cast<int>(i);
    }
    return true;
}

void SessionReplay::attach(ofAppHeadlessWindow& window) {
    feeding_ = window.addBeforeUpdate([this, &window](int frame) { feed(window, frame); });
    gate_ = ofAddUpdateGate([this](int frame) { return frame < frameCount() && updatesIn(frame); });
}

void SessionReplay::setEventTaker(std::function<void(const ofSessionEvent&)> taker) {
    takeEvent_ = std::move(taker);
}

void SessionReplay::feed(ofAppHeadlessWindow& window, int frame) const {
    if (frame < 0 || frame >= frameCount() || !updatesIn(frame)) return;
    const size_t index = static_cast<size_t>(updateOfFrame_[frame]);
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
