#include "PlayerFrame.h"

#include <cstdio>
#include <ctime>

#include "NumberedFile.h"
#include "ofFilePath.h"
#include "ofImageEncoder.h"

namespace {

constexpr float kTitleSeconds = 0.5f;
constexpr int kLargestTitleLength = 256;

}  // namespace

PlayerFrame::PlayerFrame(const PlayerOptions& options, const std::string& fileName, PlayerMode mode)
    : options_(options), fileName_(fileName), mode_(mode) {
    title_.reserve(kLargestTitleLength);
}

KelvraFrameState PlayerFrame::state(float time, bool continues, bool pointerDown) {
    KelvraFrameState state;
    state.time = time;
    state.delta = continues ? state.time - lastTime_ : 0;
    lastTime_ = state.time;
    state.frameRate =
        mode_ == PlayerMode::Recording ? static_cast<float>(options_.fps) : ofGetFrameRate();
    state.pointerX = static_cast<float>(ofGetMouseX());
    state.pointerY = static_cast<float>(ofGetMouseY());
    state.pointerDown = pointerDown;
    state.keys = kelvraKitKeysHeld();
    if (mode_ == PlayerMode::Recording) {
        state.seconds = state.time;
    } else {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        state.year = static_cast<float>(local.tm_year + 1900);
        state.month = static_cast<float>(local.tm_mon + 1);
        state.day = static_cast<float>(local.tm_mday);
        state.seconds = static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    }
    return state;
}

void PlayerFrame::showTitle(bool paused) {
    const float now = ofGetElapsedTimef();
    if (titleShownAt_ >= 0 && now - titleShownAt_ < kTitleSeconds) return;
    titleShownAt_ = now;
    char text[kLargestTitleLength];
    std::snprintf(text, sizeof(text), "%s - %.1f fps%s", fileName_.c_str(), ofGetFrameRate(),
                  paused ? " (paused)" : "");
    title_ = text;
    ofSetWindowTitle(title_);
}

void PlayerFrame::drawOutput(PlayerProgram& program) {
    program.drawOutput();
    for (; savesPending_ > 0; --savesPending_) savePicture(program);
}

// The effect's output at its own size, whatever the window's size is now: drawn as the
// window draws it, into a target of the output's size (made on the first save). A save that
// fails says why over the picture too, and its number stays free for the next one.
void PlayerFrame::savePicture(PlayerProgram& program) {
    const std::string stem = fileName_.substr(0, fileName_.find_last_of('.'));
    const int number = nextPictureNumber_;
    const std::string path =
        nextFreeNumberedPath(ofFolderOf(options_.programPath), stem, ".png", nextPictureNumber_);
    const int width = options_.width, height = options_.height;
    if (!saveTarget_.isAllocated()) saveTarget_.allocate(width, height, GL_RGBA8);
    saveTarget_.begin();
    program.drawOutput();
    saveTarget_.end();
    saveTarget_.getTextureReference().readPixels(savedPixels_);
    std::string reason;
    if (ofWriteImageFile(path, savedPixels_.data(), width, height, reason)) {
        std::fprintf(stderr, "effectPlayer: saved %s\n", path.c_str());
        return;
    }
    nextPictureNumber_ = number;
    std::fprintf(stderr, "effectPlayer: %s\n", reason.c_str());
    std::vector<std::string> lines = program.overlay().getLines();
    lines.push_back("not saved: " + reason);
    program.showMessages(lines);
}
