#include "PlayerApp.h"

#include <cstdio>
#include <utility>

#include "NumberedFile.h"
#include "ProgramFile.h"

namespace {

constexpr float kTitleSeconds = 0.5f;
constexpr int kLargestTitleLength = 256;

}  // namespace

PlayerApp::PlayerApp(PlayerOptions options, std::string programText, Mode mode)
    : options(std::move(options)),
      fileName(fileNameOf(this->options.programPath)),
      initialText(std::move(programText)),
      mode(mode) {
    title.reserve(kLargestTitleLength);
}

void PlayerApp::setup() {
    ofDisableAlphaBlending();
    ofSetWindowShape(options.width, options.height);
    overlay.setup();
    loadPictures();
    effect.passCount = options.passes;
    effect.setUniforms(options.uniforms);
    effect.allocate(options.width, options.height, options.internalFormat);
    build(initialText);
    initialText.clear();
    if (mode == Mode::Live) {
        std::string reason;
        if (!watcher.watch(options.programPath, reason)) {
            std::fprintf(stderr, "effectPlayer: %s; saves will not show\n", reason.c_str());
        }
    }
}

void PlayerApp::loadPictures() {
    for (const std::string& path : options.picturePaths) {
        pictures.push_back(std::make_unique<ofImage>());
        layouts.emplace_back();
        // At its own size the picture goes in as its file has it, every channel exact, even
        // where it is transparent; the input cuts off what overhangs.
        if (options.fit == ofFitMode::None) {
            pictures.back()->loadImage(path);
        } else {
            ofLoadFittedImage(path, options.fit, options.width, options.height,
                              *pictures.back(), layouts.back());
        }
    }
}

// The effect makes new, opaque black inputs whenever the number of names in its text
// changes; the pictures then go in again.
void PlayerApp::fillInputsIfNew() {
    const ofFbo* inputs = effect.inputBuffers.get();
    if (inputs == filledInputs) return;
    filledInputs = inputs;
    const int pictureCount = static_cast<int>(pictures.size());
    for (int n = 0; n < effect.inputCount && n < pictureCount; ++n) {
        effect.begin(n);
        ofSetColor(255);
        pictures[n]->draw(static_cast<float>(layouts[n].x), static_cast<float>(layouts[n].y));
        effect.end(n);
    }
    if (effect.inputCount > pictureCount) {
        std::fprintf(stderr,
                     "effectPlayer: %s reads %d inputs and %d pictures were given; "
                     "the others are opaque black\n",
                     fileName.c_str(), effect.inputCount, pictureCount);
    }
}

void PlayerApp::build(const std::string& text) {
    if (report.build(effect, text, fileName)) {
        fileRuns = true;
        overlay.clear();
        stepWhilePaused = true;
    } else {
        std::vector<std::string> lines{fileName +
                                       ": does not build; the previous program keeps running"};
        lines.insert(lines.end(), report.getMessages().begin(), report.getMessages().end());
        for (const std::string& line : lines)
            std::fprintf(stderr, "effectPlayer: %s\n", line.c_str());
        overlay.show(lines, ofGetWidth());
    }
    fillInputsIfNew();
}

void PlayerApp::reload() {
    std::string text, reason;
    if (!readProgramText(options.programPath, text, reason)) {
        std::fprintf(stderr, "effectPlayer: %s\n", reason.c_str());
        overlay.show({reason, "the previous program keeps running"}, ofGetWidth());
        return;
    }
    build(text);
}

void PlayerApp::update() {
    if (mode == Mode::Live) {
        switch (watcher.look()) {
            case FileWatcher::Change::Written:
                reload();
                break;
            case FileWatcher::Change::Removed:
                std::fprintf(stderr,
                             "effectPlayer: %s was removed; the last program keeps running\n",
                             fileName.c_str());
                overlay.show({fileName + " was removed; the last program keeps running"},
                             ofGetWidth());
                break;
            case FileWatcher::Change::None:
                break;
        }
    }
    if (!clock.isPaused() || stepWhilePaused) {
        effect.setTime(clock.now());
        effect.update();
        stepWhilePaused = false;
    }
    showTitle();
}

void PlayerApp::showTitle() {
    const float now = ofGetElapsedTimef();
    if (titleShownAt >= 0 && now - titleShownAt < kTitleSeconds) return;
    titleShownAt = now;
    char text[kLargestTitleLength];
    std::snprintf(text, sizeof(text), "%s - %.1f fps%s", fileName.c_str(), ofGetFrameRate(),
                  clock.isPaused() ? " (paused)" : "");
    title = text;
    ofSetWindowTitle(title);
}

void PlayerApp::draw() {
    ofSetColor(255);
    effect.draw(0, 0);
    if (savePending) savePicture();
    overlay.draw();
}

void PlayerApp::savePicture() {
    savePending = false;
    const std::string stem = fileName.substr(0, fileName.find_last_of('.'));
    const std::string path =
        nextFreeNumberedPath(folderOf(options.programPath), stem, ".png", nextPictureNumber);
    ofImage picture;
    picture.grabScreen(0, 0, options.width, options.height);
    if (picture.saveImage(path)) std::fprintf(stderr, "effectPlayer: saved %s\n", path.c_str());
}

void PlayerApp::restart() {
    effect.allocate(options.width, options.height);
    clock.restart();
    stepWhilePaused = true;
}

void PlayerApp::keyPressed(int key) {
    switch (key) {
        case ' ':
            if (clock.isPaused()) {
                clock.resume();
            } else {
                clock.pause();
            }
            titleShownAt = -1;
            break;
        case 'r':
            restart();
            break;
        case 's':
            savePending = true;
            break;
        default:
            break;
    }
}
