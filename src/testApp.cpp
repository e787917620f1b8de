#include "testApp.h"

#include <cstdio>
#include <cstdlib>

#include "DemoOscControl.h"
#include "DemoSession.h"
#include "KelvraOscEcho.h"
#include "ofVideoInput.h"

namespace {

constexpr int kViewKey = '\t';
// The shift keys as the window system tells of them (GLUT's left and right shift), held on
// the way to a shifted digit.
constexpr int kLeftShiftKey = OF_KEY_SPECIAL_OFFSET + 0x70, kRightShiftKey = kLeftShiftKey + 1;
constexpr float kMidiSteps = 127.f;

// The demo's addresses beside /param/NAME, as OSCQuery lists them.
std::vector<KelvraOscCommand> demoOscCommands(bool presets) {
    std::vector<KelvraOscCommand> commands = {
        {"/water/drop", "ffff", "a drop at x, y (window pixels) of a radius and strength 0 to 1"},
        {"/water/damping", "f", "the water's damping"},
        {"/water/rain", "f", "rain, in drops per update"},
        {"/pause", "", "pauses or resumes (0 or 1 to say which)"},
        {"/restart", "", "the water flat again"},
    };
    if (presets) commands.push_back({"/preset", "i", "recalls preset 1 to 9"});
    return commands;
}

}  // namespace

void testApp::setup() {
    ofEnableAlphaBlending();
    overlayShown_ = !settings_.startsClean;
    // The window is the only reader of the rendered picture.
    water.setRenderOnDraw(true);
    if (settings_.framesPerSecond > 0) ofSetFrameRate(settings_.framesPerSecond);
    water.resolution = settings_.resolution;
    if (settings_.rainSeed != 0) water.setRain(water.getRainRate(), settings_.rainSeed);
    // A full-screen window keeps the screen's size.
    if (!settings_.fullscreen) ofSetWindowShape(settings_.width, settings_.height);
    if (ofIsVideoName(settings_.picture)) startVideo();
    if (playsVideo() && !fits()) {
        layout_ = ofLayoutPicture(ofFitMode::None, static_cast<int>(video_.getWidth()),
                                  static_cast<int>(video_.getHeight()), 0, 0);
        water.loadBackground(video_.getTexture(), layout_);
        return;
    }
    if (!fits()) {
        water.loadBackground(settings_.picture);
        const int pictureWidth = static_cast<int>(water.width);
        const int pictureHeight = static_cast<int>(water.height);
        layout_ = ofLayoutPicture(ofFitMode::None, pictureWidth, pictureHeight, 0, 0);
        return;
    }
    fitPicture(settings_.fullscreen ? ofGetWidth() : settings_.width,
               settings_.fullscreen ? ofGetHeight() : settings_.height);
}

// A fitted picture follows the window: the picture is fitted again from its file, and the
// water restarts flat at the new size. Polled here rather than in windowResized, so a
// window system that reports many sizes in one frame costs one fitting. Until the window
// has once had the size set-up asked for, the sizes it reports are the ones from before
// (the window system answers a reshape later), and fitting to them would be wasted.
void testApp::update() {
    ofSetWindowTitle(ofToString(ofGetFrameRate()));
    // Before the update is recorded, so that the session holds the events it applied.
    if (osc_) osc_->poll(oscHandler_);
    if (panel_) takePanelEvents();
    if (stage_) takeStage();
    if (sound_) takeSound();
    if (session_.isOpen()) recordUpdate();
    if (oscQuery_) oscQuery_->publish(water.parameters(), oscCommands_);
    // The kit's start-up update, run right after setup(), sees the window before the window
    // system has answered setup()'s reshape, and a replay cannot feed it input; it fits
    // nothing.
    if (fits() && startedFrames_) followWindow();
    startedFrames_ = true;
    if (playsVideo()) showNewVideoFrame();
    paintBrush();
    water.update();
}

void testApp::followWindow() {
    const int windowWidth = ofGetWidth(), windowHeight = ofGetHeight();
    windowSettled_ = windowSettled_ || settings_.fullscreen ||
                     (windowWidth == settings_.width && windowHeight == settings_.height);
    if (windowSettled_ && (windowWidth != fittedWidth_ || windowHeight != fittedHeight_)) {
        fitPicture(windowWidth, windowHeight);
    }
}

// The first frame is in the texture before the water is sized to it.
void testApp::startVideo() {
    videoPlays_ = video_.load(settings_.picture);
    if (!videoPlays_) return;
    video_.play();
    video_.update();
}

// The simulation goes on untouched; only the picture under it changes.
void testApp::showNewVideoFrame() {
    video_.update();
    if (video_.isFrameNew()) water.updatePicture(video_.getTexture(), layout_);
}

void testApp::fitPicture(int windowWidth, int windowHeight) {
    fittedWidth_ = windowWidth;
    fittedHeight_ = windowHeight;
    if (playsVideo()) {
        layout_ = ofLayoutPicture(settings_.fit, static_cast<int>(video_.getWidth()),
                                  static_cast<int>(video_.getHeight()), windowWidth, windowHeight);
        water.loadBackground(video_.getTexture(), layout_);
        return;
    }
    ofImage fitted;
    ofLoadFittedImage(settings_.picture, settings_.fit, windowWidth, windowHeight, fitted, layout_);
    water.loadBackground(fitted);
}

// The field is addressed like the window, shifted by where the water lies. A fitted
// picture's bars take no ripples: off the water the brush is not painted at all.
void testApp::paintBrush() {
    if (fits() && !layout_.contains(mouseX, mouseY)) return;
    water.brush(static_cast<float>(mouseX - layout_.x), static_cast<float>(mouseY - layout_.y));
}

bool testApp::recordSession(const std::string& path, std::string& reason) {
    return session_.open(path, demoSessionSettings(settings_), reason);
}

void testApp::recordSessionEvent(ofSessionEvent event) {
    if (session_.isOpen()) sessionUpdate_.events.push_back(std::move(event));
}

// The values were checked to be numbers where numbers belong when the session was read.
bool testApp::applySessionEvent(const ofSessionEvent& event, std::string& reason) {
    std::vector<float> numbers;
    for (size_t i = event.kind == "param" ? 1 : 0; i < event.values.size(); ++i) {
        numbers.push_back(std::strtof(event.values[i].c_str(), nullptr));
    }
    if (event.kind == "restart") {
        water.restart();
    } else if (event.kind == "drop" && numbers.size() == 4) {
        water.drop(numbers[0] - static_cast<float>(layout_.x),
                   numbers[1] - static_cast<float>(layout_.y), numbers[2], numbers[3]);
    } else if (event.kind == "param" && !event.values.empty()) {
        return water.parameters().set(event.values[0], numbers, reason);
    } else if (event.kind == "overlay" && numbers.size() == 1) {
        overlayShown_ = numbers[0] != 0.f;
    } else {
        reason = "the demo takes no such event (\"" + event.kind + "\")";
        return false;
    }
    return true;
}

void testApp::listenForOsc(std::unique_ptr<KelvraOscReceiver> receiver) {
    osc_ = std::move(receiver);
    oscHandler_ = [this](const std::string& address, const std::vector<float>& numbers) {
        return takeOscMessage(address, numbers);
    };
}

bool testApp::showPanel() {
    panel_ = std::make_unique<KelvraPanel>();
    if (!panel_->setup("water")) {
        panel_.reset();
        return false;
    }
    panelChange_ = [this](const std::string& name, const std::vector<float>& values) {
        ofSessionEvent event;
        if (name == "restart") {
            event.kind = "restart";
        } else {
            oscMessageAsSessionEvent("/param/" + name, values, water.isPaused(), event);
        }
        panelEvents_.push_back(std::move(event));
    };
    return true;
}

// The panel's changes act right before an update, where a replay applies them.
void testApp::takePanelEvents() {
    for (const ofSessionEvent& event : panelEvents_) takeEvent(event);
    panelEvents_.clear();
}

bool testApp::takeEvent(const ofSessionEvent& event) {
    std::string reason;
    if (!applySessionEvent(event, reason)) return false;
    recordSessionEvent(event);
    return true;
}

void testApp::useStage(std::unique_ptr<KelvraStageControls> stage) {
    stage_ = std::move(stage);
    stageHandlers_.change = [this](const KelvraControlChange& change) {
        oscMessageAsSessionEvent("/param/" + change.parameter, change.values, water.isPaused(),
                                 stageEvent_);
        takeEvent(stageEvent_);
    };
    stageHandlers_.recall = [this](int slot) { recallPreset(slot); };
    stageHandlers_.unmappedNote = [this](const KelvraMidiMessage& note) { dropForNote(note); };
    if (panel_ && stage_->hasMidi())
        panel_->showLearnButtons([this](const std::string& name) { stage_->learn(name); });
}

void testApp::publishOscQuery(std::unique_ptr<KelvraOscQuery> query) {
    oscQuery_ = std::move(query);
    oscCommands_ = demoOscCommands(stage_ && stage_->hasPresets());
}

// Keys act here rather than when the window system tells of them, so that what they do is
// recorded with the update it happened before, as everything else is.
void testApp::takeStage() {
    for (int key : stageKeys_) {
        if (settings_.viewKey && key == kViewKey) {
            stageEvent_ = {"overlay", {overlayShown_ ? "0" : "1"}};
            takeEvent(stageEvent_);
        } else if (settings_.presetKeys && kelvraPresetRecallKey(key) != 0) {
            recallPreset(kelvraPresetRecallKey(key));
        } else if (settings_.presetKeys && kelvraPresetSaveKey(key) != 0) {
            stage_->save(kelvraPresetSaveKey(key), water.parameters());
        }
    }
    stageKeys_.clear();
    stage_->poll(water.parameters(), stageHandlers_);
    if (panel_) panel_->setLearning(stage_->learningParameter());
}

// A recall is the parameter events that bring the water to the preset, so a replay needs
// no preset file.
bool testApp::recallPreset(int slot) {
    if (!stage_->recall(slot, water.parameters(), recalled_)) return false;
    for (const KelvraControlChange& change : recalled_) stageHandlers_.change(change);
    return true;
}

// The keyboard's 128 notes across the water's width, in the middle of its height, the
// brush's size, as high as the velocity.
void testApp::dropForNote(const KelvraMidiMessage& note) {
    if (note.kind != KelvraMidiMessage::Kind::NoteOn) return;
    const float x = static_cast<float>(layout_.x) + (static_cast<float>(note.number) + 0.5f) /
                                                        (kMidiSteps + 1.f) *
                                                        static_cast<float>(layout_.width);
    const float y = static_cast<float>(layout_.y) + 0.5f * static_cast<float>(layout_.height);
    oscMessageAsSessionEvent(
        "/water/drop", {x, y, water.getBrushRadius(), static_cast<float>(note.value) / kMidiSteps},
        water.isPaused(), stageEvent_);
    takeEvent(stageEvent_);
}

void testApp::listenToSound(ParameterSource sound) {
    sound_ = std::move(sound);
}

void testApp::takeSound() {
    constexpr double kMicrosPerSecond = 1e6;
    sound_(static_cast<double>(ofGetElapsedTimeMicros()) / kMicrosPerSecond, water.parameters(),
           soundChanges_);
    for (const KelvraControlChange& change : soundChanges_) {
        oscMessageAsSessionEvent("/param/" + change.parameter, change.values, water.isPaused(),
                                 soundEvent_);
        takeEvent(soundEvent_);
    }
}

bool testApp::takeOscMessage(const std::string& address, const std::vector<float>& numbers) {
    std::string reason;
    if (address == "/preset" && stage_ && stage_->hasPresets()) {
        const bool slot = numbers.size() == 1 && numbers[0] >= 1.f &&
                          numbers[0] <= static_cast<float>(KelvraPresets::kSlots) &&
                          numbers[0] == static_cast<float>(static_cast<int>(numbers[0]));
        if (slot && recallPreset(static_cast<int>(numbers[0]))) return true;
        refuseOscMessage(address, numbers, slot ? "that preset is empty" : "not a preset 1 to 9");
        return false;
    }
    if (!oscMessageAsSessionEvent(address, numbers, water.isPaused(), oscEvent_)) {
        refuseOscMessage(address, numbers,
                         "not an address the demo takes with that many numbers (waterDemo --help "
                         "lists them)");
        return false;
    }
    if (!applySessionEvent(oscEvent_, reason)) {
        refuseOscMessage(address, numbers, reason);
        return false;
    }
    recordSessionEvent(oscEvent_);
    return true;
}

// A sender repeating what is refused is told once, until something else is refused.
void testApp::refuseOscMessage(const std::string& address, const std::vector<float>& numbers,
                               const std::string& reason) {
    const std::string line = "OSC " + kelvraEchoedName(address) + kelvraEchoedNumbers(numbers) +
                             " is ignored: " + kelvraEchoedName(reason);
    if (line != lastOscRefusal_) std::fprintf(stderr, "waterDemo: %s\n", line.c_str());
    lastOscRefusal_ = line;
}

void testApp::tellOscCounts() const {
    if (!osc_) return;
    std::fprintf(stderr, "waterDemo: OSC: %lld messages ignored, %lld packets malformed\n",
                 osc_->getIgnoredCount(), osc_->getMalformedCount());
}

// A session that cannot be written any further ends the demo: what it records from
// then on would be lost.
void testApp::recordUpdate() {
    sessionUpdate_.frame = static_cast<int>(ofGetFrameNum());
    sessionUpdate_.timeMicros = ofGetElapsedTimeMicros();
    sessionUpdate_.pointerX = mouseX;
    sessionUpdate_.pointerY = mouseY;
    sessionUpdate_.windowWidth = ofGetWidth();
    sessionUpdate_.windowHeight = ofGetHeight();
    sessionUpdate_.keys.clear();
    if (ofGetKeyPressed(-1)) {
        for (int key = 0; key < 2 * OF_KEY_SPECIAL_OFFSET; ++key) {
            if (ofGetKeyPressed(key)) sessionUpdate_.keys.push_back(key);
        }
    }
    std::string reason;
    const bool written = session_.addUpdate(sessionUpdate_, reason);
    sessionUpdate_.events.clear();
    if (!written) {
        std::fprintf(stderr, "waterDemo: the session: %s\n", reason.c_str());
        session_.drop();
        ofExit(1);
    }
}

// The demo ends from inside the kit (Escape, a closed window, a signal), which calls this
// while the application still exists.
void testApp::exit() {
    tellOscCounts();
    if (!session_.isOpen()) return;
    std::string reason;
    if (session_.commit(reason)) return;
    std::fprintf(stderr, "waterDemo: the session: %s\n", reason.c_str());
    // The run's own status (Escape's 0, a signal's) would hide that the session was lost.
    std::exit(1);
}

void testApp::draw() {
    ofBackground(0, 255);
    ofSetColor(ofColor(255, 255), 255);
    if (showsBounceMap()) {
        // A smaller height field is stretched over the picture.
        water.getInputTexture(1).draw(static_cast<float>(layout_.x), static_cast<float>(layout_.y),
                                      water.width, water.height);
        if (overlayShown_) {
            ofDrawBitmapString("Release the key to view the mapped background ussing the bouncemap",
                               15, 15);
        }
    } else {
        water.draw(layout_.x, layout_.y, -1, -1);
        if (overlayShown_) ofDrawBitmapString("Press any key to view the bouncemap", 15, 15);
    }
    if (panel_ && overlayShown_)
        panel_->draw(water.parameters(), mouseX, mouseY, pointerDown_, panelChange_);
}

// Any key held but those the demo takes for itself.
bool testApp::showsBounceMap() const {
    if (!settings_.claimsKeys() || !ofGetKeyPressed(-1)) return ofGetKeyPressed(-1);
    for (int key = 0; key < 2 * OF_KEY_SPECIAL_OFFSET; ++key) {
        if (!ofGetKeyPressed(key)) continue;
        const bool presetKey = kelvraPresetRecallKey(key) != 0 || kelvraPresetSaveKey(key) != 0 ||
                               key == kLeftShiftKey || key == kRightShiftKey;
        const bool claimed =
            (settings_.viewKey && key == kViewKey) || (settings_.presetKeys && presetKey);
        if (!claimed) return true;
    }
    return false;
}

// Only a live run has a stage; a replay has the events the keys made.
void testApp::keyPressed(int key) {
    if (stage_) stageKeys_.push_back(key);
}
void testApp::keyReleased(int) {}
void testApp::mouseMoved(int, int) {}
void testApp::mouseDragged(int, int, int) {}
// Only the panel looks at the button.
void testApp::mousePressed(int, int, int button) {
    if (button == 0) pointerDown_ = true;
}
void testApp::mouseReleased(int, int, int button) {
    if (button == 0) pointerDown_ = false;
}
void testApp::windowResized(int, int) {}
void testApp::dragEvent(ofDragInfo) {}
void testApp::gotMessage(ofMessage) {}
