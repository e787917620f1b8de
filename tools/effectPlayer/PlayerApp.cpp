#include "PlayerApp.h"

#include <cstdio>
#include <utility>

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
        pictures.back()->loadImage(path);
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
        effect.setTexture(pictures[n]->getTextureReference(), n);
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
    overlay.draw();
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
        default:
            break;
    }
}
