#pragma once

#include <chrono>
#include <cstdio>
#include <string>

// How far a recording is. On a terminal: one line rewritten in place, at most four times
// a second, with the frame, the frame rate and the time left. Into a file or a pipe:
// "TOOL: frame n of N" at every tenth of the run and at its end, about ten lines in all.
class ProgressLine {
public:
    ProgressLine(std::string tool, int totalFrames, bool terminal);
    // After frame `frame` (counted from 0) has been recorded.
    void frameDone(int frame);

private:
    using Clock = std::chrono::steady_clock;

    void rewriteTerminalLine(int framesDone, bool last);

    std::string tool_;
    int totalFrames_;
    bool terminal_;
    Clock::time_point started_ = Clock::now();
    Clock::time_point lastShown_{};
};
