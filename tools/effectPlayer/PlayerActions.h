#pragma once

// What a person can ask of the running player, by key, panel button or OSC message.
class PlayerActions {
public:
    virtual bool isPaused() const = 0;
    virtual void setPaused(bool paused) = 0;
    // The program from its first frame: blank buffers, clock and videos at their start.
    virtual void restart() = 0;
    // The next draw saves the output once more.
    virtual void askToSave() = 0;
    virtual void togglePanel() = 0;

protected:
    ~PlayerActions() = default;
};
