#include "PlayerApp.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "KelvraProgramReader.h"
#include "NumberedFile.h"
#include "ProgramFile.h"
#include "graphics/ofImageEncoder.h"
#include "ofFilePath.h"
#include "ofToString.h"
#include "ofVideoInput.h"

namespace {

constexpr float kTitleSeconds = 0.5f;
constexpr int kLargestTitleLength = 256;
// The key that shows and hides the panel.
constexpr int kPanelKey = '\t';
const char* const kSaveButton = "save frame";

std::string numbersText(const std::vector<float>& numbers) {
    std::string text;
    for (const float number : numbers) text += " " + ofToString(number);
    return text;
}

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
    if (options_.panel) startPanel();
    build(initialText_);
    initialText_.clear();
    if (mode_ == Mode::Live) {
        if (const std::string problem = storageProblem(); !problem.empty()) {
            std::fprintf(stderr, "effectPlayer: %s\n", problem.c_str());
            std::exit(1);
        }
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
        videos_.emplace_back();
        if (ofIsVideoName(path)) {
            // The first frame is in its texture before any input is filled.
            videos_.back() = std::make_unique<ofVideoPlayer>();
            ofVideoPlayer& video = *videos_.back();
            if (!video.load(path)) continue;
            video.play();
            video.update();
            const bool own = options_.fit == ofFitMode::None;
            layouts_.back() = ofLayoutPicture(options_.fit, static_cast<int>(video.getWidth()),
                                              static_cast<int>(video.getHeight()),
                                              own ? 0 : options_.width, own ? 0 : options_.height);
            if (!own) allocateFittedVideo(videos_.size() - 1);
            continue;
        }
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

// A fitted video's frames for the formats, which read their pictures' textures themselves:
// as a fitted still picture, the part that shows at the size it takes, drawn anew for each
// frame into a framebuffer made once.
void PlayerApp::allocateFittedVideo(size_t n) {
    fittedVideos_.resize(videos_.size());
    const ofPictureLayout& layout = layouts_[n];
    if (layout.width <= 0 || layout.height <= 0) return;
    fittedVideos_[n] = std::make_unique<ofFbo>();
    fittedVideos_[n]->allocate(static_cast<int>(layout.width), static_cast<int>(layout.height));
    drawFittedVideo(n);
}

void PlayerApp::drawFittedVideo(size_t n) {
    fittedVideos_[n]->begin();
    ofClear(0, 0, 0, 255);
    drawVideoFrame(n, 0, 0);
    fittedVideos_[n]->end();
}

const ofTexture& PlayerApp::pictureTexture(size_t n) {
    if (n < fittedVideos_.size() && fittedVideos_[n])
        return fittedVideos_[n]->getTextureReference();
    return videos_[n] ? videos_[n]->getTexture() : pictures_[n]->getTextureReference();
}

// A video's frame scaled as a fitted picture is, the part that shows placed at (x, y).
void PlayerApp::drawVideoFrame(size_t n, double x, double y) const {
    const ofPictureLayout& layout = layouts_[n];
    const ofVideoPlayer& video = *videos_[n];
    if (layout.sourceWidth <= 0 || layout.sourceHeight <= 0) return;
    ofSetColor(255);
    const double scaleX = layout.width / layout.sourceWidth;
    const double scaleY = layout.height / layout.sourceHeight;
    video.draw(static_cast<float>(x - layout.sourceX * scaleX),
               static_cast<float>(y - layout.sourceY * scaleY),
               static_cast<float>(video.getWidth() * scaleX),
               static_cast<float>(video.getHeight() * scaleY));
}

void PlayerApp::drawPictureInto(int n) {
    const ofPictureLayout& layout = layouts_[static_cast<size_t>(n)];
    effect_.begin(n);
    ofSetColor(255);
    if (videos_[static_cast<size_t>(n)]) {
        drawVideoFrame(static_cast<size_t>(n), layout.x, layout.y);
    } else {
        pictures_[static_cast<size_t>(n)]->draw(static_cast<float>(layout.x),
                                                static_cast<float>(layout.y));
    }
    effect_.end(n);
}

// The format effects read the videos' textures themselves; the framework's own inputs
// take each new frame. Videos stand still while the player is paused.
void PlayerApp::showNewVideoFrames() {
    for (size_t n = 0; n < videos_.size(); ++n) {
        if (!videos_[n]) continue;
        videos_[n]->setPaused(clock_.isPaused());
        videos_[n]->update();
        takeNewVideoFrame(n);
    }
}

// A new frame goes into the framework's input, or for a format into its fitted framebuffer.
void PlayerApp::takeNewVideoFrame(size_t n) {
    if (!videos_[n]->isFrameNew()) return;
    if (!runsFormat_ && static_cast<int>(n) < effect_.inputCount) {
        drawPictureInto(static_cast<int>(n));
    } else if (runsFormat_ && n < fittedVideos_.size() && fittedVideos_[n]) {
        drawFittedVideo(n);
    }
}

// The effect makes new, opaque black inputs whenever the number of names in its text
// changes; the pictures then go in again.
void PlayerApp::fillInputsIfNew() {
    const ofFbo* inputs = effect_.inputBuffers.get();
    if (inputs == filledInputs_) return;
    filledInputs_ = inputs;
    const int pictureCount = static_cast<int>(pictures_.size());
    for (int n = 0; n < effect_.inputCount && n < pictureCount; ++n) drawPictureInto(n);
    if (effect_.inputCount > pictureCount) {
        std::fprintf(stderr,
                     "effectPlayer: %s reads %d inputs and %d pictures were given; "
                     "the others are opaque black\n",
                     fileName_.c_str(), effect_.inputCount, pictureCount);
    }
}

void PlayerApp::build(const std::string& text) {
    KelvraProgramSource source;
    std::string error;
    if (!kelvraReadProgram(options_.programPath, text, source, error)) {
        refuse({error});
        return;
    }
    bool built = false;
    const KelvraProgramFormat format = source.format;
    if (format == KelvraProgramFormat::Framework) {
        built = report_.build(effect_, text, fileName_);
    } else if (format == KelvraProgramFormat::ModernGlsl) {
        built = report_.build(effect_, source.passes[0].text, fileName_, &source.lineMaps[0]);
    } else {
        std::vector<std::string> messages;
        built = formatEffect_.load(source, messages);
        if (built) {
            formatEffect_.allocate(options_.width, options_.height);
            fillFormatPictures();
        } else {
            refuse(messages);
            return;
        }
    }
    if (built) {
        runsFormat_ =
            format != KelvraProgramFormat::Framework && format != KelvraProgramFormat::ModernGlsl;
        fileRuns_ = true;
        watchIncludes(source.filesRead);
        giveUniforms(source);
        clearMessages();
        stepWhilePaused_ = true;
    } else {
        refuse(report_.getMessages());
    }
    fillInputsIfNew();
}

void PlayerApp::refuse(const std::vector<std::string>& messages) {
    // A recording has no earlier program to fall back on; a live window or page runs the
    // framework's own until the file builds.
    const bool earlierProgramRuns = fileRuns_ || mode_ != Mode::Recording;
    std::vector<std::string> lines{
        fileName_ + (earlierProgramRuns ? ": does not build; the previous program keeps running"
                                        : ": does not build")};
    lines.insert(lines.end(), messages.begin(), messages.end());
    for (const std::string& line : lines) std::fprintf(stderr, "effectPlayer: %s\n", line.c_str());
    showMessages(lines);
}

// The overlay over the picture and the panel show the same lines.
void PlayerApp::showMessages(const std::vector<std::string>& lines) {
    overlay_.show(lines, ofGetWidth());
    if (panel_) panel_->setMessages(lines);
}

void PlayerApp::clearMessages() {
    overlay_.clear();
    if (panel_) panel_->setMessages({});
}

// The pictures go to a format's inputs in order, the program's own after them.
void PlayerApp::fillFormatPictures() {
    const KelvraProgramSource& source = formatEffect_.source();
    for (int k = 0; k < source.callerPictures && k < static_cast<int>(pictures_.size()); ++k) {
        formatEffect_.setPicture(k, pictureTexture(static_cast<size_t>(k)));
    }
    importedPictures_.clear();
    for (size_t j = 0; j < source.importedPictures.size(); ++j) {
        importedPictures_.push_back(std::make_unique<ofImage>());
        if (!importedPictures_.back()->loadImage(source.importedPictures[j])) {
            std::fprintf(stderr, "effectPlayer: %s: the imported picture does not load\n",
                         source.importedPictures[j].c_str());
            continue;
        }
        formatEffect_.setPicture(source.callerPictures + static_cast<int>(j),
                                 importedPictures_.back()->getTextureReference());
    }
}

// Every file the program read is watched, the program's own by the main watcher.
void PlayerApp::watchIncludes(const std::vector<std::string>& files) {
    if (mode_ != Mode::Live) return;
    includeWatchers_.clear();
    for (size_t i = 1; i < files.size(); ++i) {
        includeWatchers_.push_back(std::make_unique<FileWatcher>());
        std::string reason;
        if (!includeWatchers_.back()->watch(files[i], reason)) {
            std::fprintf(stderr, "effectPlayer: %s; its saves will not show\n", reason.c_str());
        }
    }
}

// The program's own uniforms make its parameter table afresh, and the command line's
// values go into it; each one that does not fit says so, on every build. With a panel or
// OSC the ranges of the uniforms' comments apply too, and what they set goes back in.
void PlayerApp::giveUniforms(const KelvraProgramSource& source) {
    KelvraParameters& parameters = parameterTable();
    if (!runsFormat_) {
        parameters.clear();
        parameters.addProgramUniforms(effect_.program);
    }
    const bool controlled = panel_ || osc_;
    if (controlled) controlled_.takeProgram(source, parameters);
    for (const UniformValue& value : options_.uniforms) {
        std::string reason;
        if (!parameters.set(value.name, value.components, reason)) {
            std::fprintf(stderr, "effectPlayer: --uniform %s is ignored: %s\n", value.text.c_str(),
                         reason.c_str());
        }
    }
    if (controlled) controlled_.restoreValues(parameters);
    if (panel_) panel_->showOnly(controlled_.names());
}

KelvraParameters& PlayerApp::parameterTable() {
    return runsFormat_ ? formatEffect_.parameters() : effect_.parameters();
}

// A value from the panel or OSC, checked as --uniform's are; one that does not fit is one
// line and changes nothing.
bool PlayerApp::setParameter(const std::string& name, const std::vector<float>& values,
                             const std::string& from) {
    std::string reason;
    if (controlled_.set(parameterTable(), name, values, reason)) return true;
    std::fprintf(stderr, "effectPlayer: %s%s%s is ignored: %s\n", from.c_str(), name.c_str(),
                 numbersText(values).c_str(), reason.c_str());
    return false;
}

void PlayerApp::listenForOsc(std::unique_ptr<KelvraOscReceiver> receiver) {
    osc_ = std::move(receiver);
    oscHandler_ = [this](const std::string& address, const std::vector<float>& numbers) {
        return takeOscMessage(address, numbers);
    };
}

bool PlayerApp::takeOscMessage(const std::string& address, const std::vector<float>& numbers) {
    const std::string parameterPrefix = "/param/";
    if (address.rfind(parameterPrefix, 0) == 0 && address.size() > parameterPrefix.size() &&
        !numbers.empty()) {
        return setParameter(address.substr(parameterPrefix.size()), numbers, "OSC /param/");
    }
    if (address == "/pause" && numbers.size() <= 1) {
        setPaused(numbers.empty() ? !clock_.isPaused() : numbers[0] != 0.f);
        return true;
    }
    if (address == "/restart" && numbers.empty()) {
        restart();
        return true;
    }
    return false;
}

// The panel's changes: a parameter's values, or a button's label with none.
void PlayerApp::startPanel() {
    panel_ = std::make_unique<KelvraPanel>();
    if (!panel_->setup(fileName_)) {
        std::fprintf(stderr, "effectPlayer: --panel: the panel's renderer does not start\n");
        panel_.reset();
        return;
    }
    panel_->setButtons({"pause", kSaveButton});
    panelChange_ = [this](const std::string& name, const std::vector<float>& values) {
        if (values.empty()) {
            takePanelButton(name);
        } else {
            setParameter(name, values, "the panel's ");
        }
    };
}

void PlayerApp::takePanelButton(const std::string& label) {
    if (label == "restart") {
        restartAsked_ = true;
    } else if (label == kSaveButton) {
        ++savesPending_;
    } else {
        setPaused(!clock_.isPaused());
    }
}

void PlayerApp::setPaused(bool paused) {
    if (paused == clock_.isPaused()) return;
    if (paused) {
        clock_.pause();
    } else {
        clock_.resume();
    }
    titleShownAt_ = -1;
    if (panel_) panel_->setButtons({paused ? "resume" : "pause", kSaveButton});
}

void PlayerApp::reload() {
    std::string text, reason;
    if (!readProgramText(options_.programPath, text, reason)) {
        std::fprintf(stderr, "effectPlayer: %s\n", reason.c_str());
        showMessages({reason, "the previous program keeps running"});
        return;
    }
    build(text);
}

void PlayerApp::update() {
    if (osc_) osc_->poll(oscHandler_);
    if (restartAsked_) {
        restartAsked_ = false;
        restart();
    }
    if (mode_ == Mode::Live) {
        switch (watcher_.look()) {
            case FileWatcher::Change::Written:
                reload();
                break;
            case FileWatcher::Change::Removed:
                std::fprintf(stderr,
                             "effectPlayer: %s was removed; the last program keeps running\n",
                             fileName_.c_str());
                showMessages({fileName_ + " was removed; the last program keeps running"});
                break;
            case FileWatcher::Change::None:
                break;
        }
        for (const std::unique_ptr<FileWatcher>& included : includeWatchers_) {
            if (included->look() == FileWatcher::Change::Written) {
                reload();
                break;
            }
        }
    }
    showNewVideoFrames();
    if (!clock_.isPaused() || stepWhilePaused_) {
        if (runsFormat_) {
            formatEffect_.update(frameState());
        } else {
            effect_.setTime(clock_.now());
            effect_.update();
        }
        stepWhilePaused_ = false;
    }
    showTitle();
}

// A recording's clock and date are fixed, so every run gives the same pixels; a live run
// has the real date.
KelvraFrameState PlayerApp::frameState() {
    KelvraFrameState state;
    state.time = clock_.now();
    state.delta = runsFormat_ && formatEffect_.getFrame() > 0 ? state.time - lastTime_ : 0;
    lastTime_ = state.time;
    state.frameRate =
        mode_ == Mode::Recording ? static_cast<float>(options_.fps) : ofGetFrameRate();
    state.pointerX = static_cast<float>(ofGetMouseX());
    state.pointerY = static_cast<float>(ofGetMouseY());
    // A press on the panel is the panel's.
    state.pointerDown = pointerDown_ && !(panel_ && panelShown_ && panel_->wantsPointer());
    if (mode_ == Mode::Recording) {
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
    drawOutput();
    for (; savesPending_ > 0; --savesPending_) savePicture();
    overlay_.draw();
    if (panel_ && panelShown_) {
        panel_->draw(parameterTable(), ofGetMouseX(), ofGetMouseY(), pointerDown_, panelChange_);
    }
}

void PlayerApp::drawOutput() const {
    ofSetColor(255);
    if (runsFormat_) {
        formatEffect_.draw(0, 0);
    } else {
        effect_.draw(0, 0);
    }
}

// The effect's output at its own size, whatever the window's size is now: drawn as the
// window draws it, into a target of the output's size (made on the first save). A save that
// fails says why over the picture too, and its number stays free for the next one.
void PlayerApp::savePicture() {
    const std::string stem = fileName_.substr(0, fileName_.find_last_of('.'));
    const int number = nextPictureNumber_;
    const std::string path =
        nextFreeNumberedPath(ofFolderOf(options_.programPath), stem, ".png", nextPictureNumber_);
    const int width = options_.width, height = options_.height;
    if (!saveTarget_.isAllocated()) saveTarget_.allocate(width, height, GL_RGBA8);
    saveTarget_.begin();
    drawOutput();
    saveTarget_.end();
    saveTarget_.getTextureReference().readPixels(savedPixels_);
    std::string reason;
    if (ofWriteImageFile(path, savedPixels_.data(), width, height, reason)) {
        std::fprintf(stderr, "effectPlayer: saved %s\n", path.c_str());
        return;
    }
    nextPictureNumber_ = number;
    std::fprintf(stderr, "effectPlayer: %s\n", reason.c_str());
    std::vector<std::string> lines = overlay_.getLines();
    lines.push_back("not saved: " + reason);
    showMessages(lines);
}

std::string PlayerApp::storageProblem() const {
    int missing = 0;
    for (const ofFbo& buffer : effect_.bufferPair.buffers) missing += !buffer.isAllocated();
    for (int n = 0; n < effect_.inputCount; ++n) missing += !effect_.inputBuffers[n].isAllocated();
    if (missing == 0) return "";
    return "the GL cannot make " + std::to_string(missing) + " of the effect's " +
           std::to_string(2 + effect_.inputCount) + " framebuffers at " +
           std::to_string(options_.width) + "x" + std::to_string(options_.height);
}

std::string PlayerApp::recordingProblem() const {
    if (std::string problem = storageProblem(); !problem.empty()) {
        return problem + "; nothing recorded";
    }
    return fileRuns_ ? std::string() : fileName_ + " does not build; nothing recorded";
}

void PlayerApp::restart() {
    effect_.allocate(options_.width, options_.height);
    formatEffect_.restart();
    clock_.restart();
    rewindVideos();
    stepWhilePaused_ = true;
}

// Each video back to its first frame, shown at once as at the start, so that a restart
// shows the frames a fresh start does.
void PlayerApp::rewindVideos() {
    for (size_t n = 0; n < videos_.size(); ++n) {
        if (!videos_[n] || !videos_[n]->isLoaded()) continue;
        // Stopping goes back to the start; playing again counts time from now on.
        videos_[n]->stop();
        videos_[n]->play();
        videos_[n]->update();
        takeNewVideoFrame(n);
    }
}

void PlayerApp::keyPressed(int key) {
    switch (key) {
        case ' ':
            setPaused(!clock_.isPaused());
            break;
        case kPanelKey:
            panelShown_ = !panelShown_;
            break;
        case 'r':
            restart();
            break;
        case 's':
            ++savesPending_;
            break;
        default:
            break;
    }
}

void PlayerApp::mousePressed(int, int, int) {
    pointerDown_ = true;
}

void PlayerApp::mouseReleased(int, int, int) {
    pointerDown_ = false;
}
