#include "PlayerApp.h"

#include <cstdio>
#include <utility>

#include "NumberedFile.h"
#include "ProgramFile.h"
#include "ofFilePath.h"

namespace {

constexpr float kTitleSeconds = 0.5f;
constexpr int kLargestTitleLength = 256;

}  // namespace

PlayerApp::PlayerApp(PlayerOptions options, std::string programText, Mode mode)
    : options_(std::move(options)),
      fileName_(ofFileNameOf(options_.programPath)),
      initialText_(std::move(programText)),
      mode_(mode) {
    title_.reserve(kLargestTitleLength);
}

void PlayerApp::setup() {
    ofDisableAlphaBlending();
    ofSetWindowShape(options_.width, options_.height);
    overlay_.setup();
    loadPictures();
    effect_.passCount = options_.passes;
    effect_.allocate(options_.width, options_.height, options_.internalFormat);
    build(initialText_);
    initialText_.clear();
    if (mode_ == Mode::Live) {
        std::string reason;
        if (!watcher_.watch(options_.programPath, reason)) {
            std::fprintf(stderr, "effectPlayer: %s; saves will not show\n", reason.c_str());
        }
    }
}

void PlayerApp::loadPictures() {
    for (const std::string& path : options_.picturePaths) {
        pictures_.push_back(std::make_unique<ofImage>());
        layouts_.emplace_back();
        // At its own size the picture goes in as its file has it, every channel exact, even
        // where it is transparent; the input cuts off what overhangs.
        if (options_.fit == ofFitMode::None) {
            pictures_.back()->loadImage(path);
        } else {
            ofLoadFittedImage(path, options_.fit, options_.width, options_.height,
                              *pictures_.back(), layouts_.back());
        }
    }
}

// The effect makes new, opaque black inputs whenever the number of names in its text
// changes; the pictures then go in again.
void PlayerApp::fillInputsIfNew() {
    const ofFbo* inputs = effect_.inputBuffers.get();
    if (inputs == filledInputs_) return;
    filledInputs_ = inputs;
    const int pictureCount = static_cast<int>(pictures_.size());
    for (int n = 0; n < effect_.inputCount && n < pictureCount; ++n) {
        effect_.begin(n);
        ofSetColor(255);
        pictures_[n]->draw(static_cast<float>(layouts_[n].x), static_cast<float>(layouts_[n].y));
        effect_.end(n);
    }
    if (effect_.inputCount > pictureCount) {
        std::fprintf(stderr,
                     "effectPlayer: %s reads %d inputs and %d pictures were given; "
                     "the others are opaque black\n",
                     fileName_.c_str(), effect_.inputCount, pictureCount);
    }
}

void PlayerApp::build(const std::string& text) {
    if (report_.build(effect_, text, fileName_)) {
        fileRuns_ = true;
        giveUniforms();
        overlay_.clear();
        stepWhilePaused_ = true;
    } else {
        std::vector<std::string> lines{fileName_ +
                                       ": does not build; the previous program keeps running"};
        lines.insert(lines.end(), report_.getMessages().begin(), report_.getMessages().end());
        for (const std::string& line : lines)
            std::fprintf(stderr, "effectPlayer: %s\n", line.c_str());
        overlay_.show(lines, ofGetWidth());
    }
    fillInputsIfNew();
}

// The program's own uniforms make its parameter table afresh, and the command line's
// values go into it; each one that does not fit says so, on every build.
void PlayerApp::giveUniforms() {
    KelvraParameters& parameters = effect_.parameters();
    parameters.clear();
    parameters.addProgramUniforms(effect_.program);
    for (const UniformValue& value : options_.uniforms) {
        std::string reason;
        if (!parameters.set(value.name, value.components, reason)) {
            std::fprintf(stderr, "effectPlayer: --uniform %s is ignored: %s\n", value.text.c_str(),
                         reason.c_str());
        }
    }
}

void PlayerApp::reload() {
    std::string text, reason;
    if (!readProgramText(options_.programPath, text, reason)) {
        std::fprintf(stderr, "effectPlayer: %s\n", reason.c_str());
        overlay_.show({reason, "the previous program keeps running"}, ofGetWidth());
        return;
    }
    build(text);
}

void PlayerApp::update() {
    if (mode_ == Mode::Live) {
        switch (watcher_.look()) {
            case FileWatcher::Change::Written:
                reload();
                break;
            case FileWatcher::Change::Removed:
                std::fprintf(stderr,
                             "effectPlayer: %s was removed; the last program keeps running\n",
                             fileName_.c_str());
                overlay_.show({fileName_ + " was removed; the last program keeps running"},
                              ofGetWidth());
                break;
            case FileWatcher::Change::None:
                break;
        }
    }
    if (!clock_.isPaused() || stepWhilePaused_) {
        effect_.setTime(clock_.now());
        effect_.update();
        stepWhilePaused_ = false;
    }
    showTitle();
}

void PlayerApp::showTitle() {
    const float now = ofGetElapsedTimef();
    if (titleShownAt_ >= 0 && now - titleShownAt_ < kTitleSeconds) return;
    titleShownAt_ = now;
    char text[kLargestTitleLength];
    std::snprintf(text, sizeof(text), "%s - %.1f fps%s", fileName_.c_str(), ofGetFrameRate(),
                  clock_.isPaused() ? " (paused)" : "");
    title_ = text;
    ofSetWindowTitle(title_);
}

void PlayerApp::draw() {
    ofSetColor(255);
    effect_.draw(0, 0);
    if (savePending_) savePicture();
    overlay_.draw();
}

void PlayerApp::savePicture() {
    savePending_ = false;
    const std::string stem = fileName_.substr(0, fileName_.find_last_of('.'));
    const std::string path =
        nextFreeNumberedPath(ofFolderOf(options_.programPath), stem, ".png", nextPictureNumber_);
    ofImage picture;
    picture.grabScreen(0, 0, options_.width, options_.height);
    if (picture.saveImage(path)) std::fprintf(stderr, "effectPlayer: saved %s\n", path.c_str());
}

void PlayerApp::restart() {
    effect_.allocate(options_.width, options_.height);
    clock_.restart();
    stepWhilePaused_ = true;
}

void PlayerApp::keyPressed(int key) {
    switch (key) {
        case ' ':
            if (clock_.isPaused()) {
                clock_.resume();
            } else {
                clock_.pause();
            }
            titleShownAt_ = -1;
            break;
        case 'r':
            restart();
            break;
        case 's':
            savePending_ = true;
            break;
        default:
            break;
    }
}
