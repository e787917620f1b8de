/*
 * Reports progress on standard error, either as a terminal line that is rewritten or as occasional
 * plain lines. The rate and the time left come from the average since the object was constructed.
 */
#include "ProgressLine.h"

#include <cmath>
#include <utility>

namespace {

constexpr auto kTerminalInterval = std::chrono::milliseconds(250);

std::string duration(double seconds) {
    // Rounded to whole seconds before it is split, so 59.6 shows as 1:00; 3725 shows as 1:02:05.
    const long long whole = std::llround(seconds);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof(text), "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof(text), "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

ProgressLine::ProgressLine(std::string toolName, int frames, bool onTerminal)
    : tool_(std::move(toolName)), totalFrames_(frames), terminal_(onTerminal) {}

void ProgressLine::frameDone(int frame) {
    const bool last = frame == totalFrames_ - 1;
    if (terminal_) {
        rewriteTerminalLine(frame + 1, last);
        return;
    }
    // Below ten frames the division would give 0, which the modulo cannot take. For 120 frames the
    // step is 12.
    const int step = totalFrames_ < 10 ? 1 : totalFrames_ / 10;
    if (last || (frame + 1) % step == 0) {
        std::fprintf(stderr, "%s: frame %d of %d\n", tool_.c_str(), frame + 1, totalFrames_);
    }
}

void ProgressLine::rewriteTerminalLine(int framesDone, bool last) {
    const Clock::time_point now = Clock::now();
    // The first and the last frame skip the time limit, so a line appears at once and the final
    // count is shown.
    if (!last && framesDone > 1 && now - lastShown_ < kTerminalInterval) return;
    lastShown_ = now;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    const double rate = seconds > 0 ? framesDone / seconds : 0;
    std::string line =
        tool_ + ": frame " + std::to_string(framesDone) + " of " + std::to_string(totalFrames_);
    if (rate > 0) {
        char rateText[32];
        std::snprintf(rateText, sizeof(rateText), ", %.1f fps", rate);
        line += rateText;
        // 30 of 120 frames after 2 seconds make 15 fps, and the 90 left take 6 seconds, shown as
        // 0:06.
        line += ", " + duration((totalFrames_ - framesDone) / rate) + " left";
    }
    // Carriage return, the line, and an erase of whatever a longer earlier line left.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    if (last) std::fputc('\n', stderr);
    std::fflush(stderr);
}
