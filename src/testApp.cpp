#include "testApp.h"

#include <cstdio>
#include <cstdlib>

#include "DemoOscControl.h"
#include "DemoSession.h"
#include "ofVideoInput.h"

void testApp::setup() {
    ofEnableAlphaBlending();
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
    if (session_.isOpen()) recordUpdate();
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
    for (const ofSessionEvent& event : panelEvents_) {
        std::string reason;
        if (applySessionEvent(event, reason)) recordSessionEvent(event);
    }
    panelEvents_.clear();
}

bool testApp::takeOscMessage(const std::string& address, const std::vector<float>& numbers) {
    std::string reason;
    if (!oscMessageAsSessionEvent(address, numbers, water.isPaused(), oscEvent_) ||
        !applySessionEvent(oscEvent_, reason)) {
        return false;
    }
    recordSessionEvent(oscEvent_);
    return true;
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
    if (ofGetKeyPressed(-1)) {
        // A smaller height field is stretched over the picture.
        water.getInputTexture(1).draw(static_cast<float>(layout_.x), static_cast<float>(layout_.y),
                                      water.width, water.height);
        ofDrawBitmapString("Release the key to view the mapped background ussing the bouncemap", 15,
                           15);
    } else {
        water.draw(layout_.x, layout_.y, -1, -1);
        ofDrawBitmapString("Press any key to view the bouncemap", 15, 15);
    }
    if (panel_) panel_->draw(water.parameters(), mouseX, mouseY, pointerDown_, panelChange_);
}

void testApp::keyPressed(int) {}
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
