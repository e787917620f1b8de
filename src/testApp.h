#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KelvraControlMap.h"
#include "KelvraOscQuery.h"
#include "KelvraOscReceiver.h"
#include "KelvraPanel.h"
#include "KelvraStageControls.h"
#include "ofMain.h"
#include "ofPictureFit.h"
#include "ofVideoPlayer.h"
#include "ofxWater.h"

// What the demo shows and in what window. The defaults are the demo as it has always run.
struct DemoSettings {
    // A relative path is looked up in the data folder. A video (by its name: see
    // ofIsVideoName) plays under the water, each new frame its picture.
    std::string picture = "fondo.jpg";
    // The window's shape from set-up on, unless it is full screen.
    int width = 640, height = 480;
    bool fullscreen = false;
    // Without fitting the picture shows at its own size in the top-left corner and the
    // water has the picture's size; fitted, the water has the size of the picture's place
    // in the window and follows the window when it is resized.
    ofFitMode fit = ofFitMode::None;
    // The water's height field against the picture; the picture's own size by default.
    ofxWaterResolution resolution;
    // Updates a second at most; 0 (the default) runs as fast as the machine does.
    int framesPerSecond = 0;
    // Where the rain's random places start (the water's default, 0, unless set).
    uint32_t rainSeed = 0;
    // Keys the demo takes for itself, which show no bounce map: Tab, which hides and shows
    // the panel and the text over the picture together (with --panel or --clean), and the
    // digits and shifted digits that recall and save presets (with --presets). By default
    // every key shows the bounce map.
    bool viewKey = false;
    bool presetKeys = false;
    // Whether the demo starts with the panel and the text hidden (--clean).
    bool startsClean = false;
    bool claimsKeys() const { return viewKey || presetKeys; }
};

// The demo: ripples spread from the pointer over the picture; while any key is held the
// window shows the bounce map instead (any key but those the settings claim). All reactions to
// input are polled in update() and draw(); the event handlers do nothing.
class testApp : public ofBaseApp {
public:
    testApp() = default;
    explicit testApp(DemoSettings settings) : settings_(std::move(settings)) {}

    void setup() override;
    void update() override;
    void draw() override;
    // Completes the session file, when one is being recorded.
    void exit() override;

    // Writes the session from here on: the settings, then what each update sees (frame,
    // time, pointer, held keys, window size). False and a reason when the file cannot be
    // written. The file is on disk as it is recorded (at most a second behind), under its
    // own name from the first second on, and complete when the demo ends; a session that
    // cannot be written any further ends the demo with status 1.
    bool recordSession(const std::string& path, std::string& reason);
    // Something that happened to the demo besides the pointer and the keys, recorded with
    // the next update (nothing when no session is recorded).
    void recordSessionEvent(ofSessionEvent event);
    // What a session's event does, applied right before the update it belongs to: a
    // parameter of the water set, a drop at a place in the window, or the water flat
    // again. False and a reason when the water does not take it (a parameter it does not
    // have, or values that do not fit).
    bool applySessionEvent(const ofSessionEvent& event, std::string& reason);
    // Takes OSC messages from here on, each update reading what arrived since the last:
    // each message becomes the session event it amounts to (see DemoOscControl.h), applied
    // and recorded as a replayed session applies it.
    void listenForOsc(std::unique_ptr<KelvraOscReceiver> receiver);
    // Shows the parameter panel over the water from here on (needs the GL context); what
    // it changes takes effect and is recorded as an OSC message's event is.
    bool showPanel();
    // A live performer's controls from here on (never in a replay, which has their events):
    // MIDI through the control map, notes nothing maps as drops across the water, presets
    // by key, program change and OSC's /preset N, and Tab for the view when the settings
    // claim it. Each change is the session event it amounts to, applied and recorded.
    void useStage(std::unique_ptr<KelvraStageControls> stage);
    // Serves the water's parameters and the demo's addresses as OSCQuery from here on.
    void publishOscQuery(std::unique_ptr<KelvraOscQuery> query);
    // What moves the water's parameters from outside each update (the sound, with --audio):
    // given the kit's clock in seconds and the table, the changes it makes.
    using ParameterSource = std::function<void(double seconds, const KelvraParameters& table,
                                               std::vector<KelvraControlChange>& changes)>;
    // Lets the sound move the water's parameters from here on (never in a replay, which
    // has their events): each change is a parameter event, applied and recorded.
    void listenToSound(ParameterSource sound);

    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    using ofBaseApp::mouseReleased;
    void mouseReleased(int x, int y, int button) override;
    void windowResized(int w, int h) override;
    void dragEvent(ofDragInfo dragInfo) override;
    void gotMessage(ofMessage message) override;

    const DemoSettings& getSettings() const { return settings_; }
    // Where the water lies in the window.
    const ofPictureLayout& getLayout() const { return layout_; }

    ofxWater water;

private:
    bool fits() const { return settings_.fit != ofFitMode::None; }
    bool playsVideo() const { return videoPlays_; }
    bool takeOscMessage(const std::string& address, const std::vector<float>& numbers);
    void refuseOscMessage(const std::string& address, const std::vector<float>& numbers,
                          const std::string& reason);
    void takePanelEvents();
    bool takeEvent(const ofSessionEvent& event);
    void takeStage();
    bool recallPreset(int slot);
    void dropForNote(const KelvraMidiMessage& note);
    bool showsBounceMap() const;
    void tellOscCounts() const;
    void takeSound();
    void startVideo();
    void showNewVideoFrame();
    void followWindow();
    void fitPicture(int windowWidth, int windowHeight);
    void paintBrush();
    void recordUpdate();

    DemoSettings settings_;
    ofPictureLayout layout_;
    // The window size the picture was last fitted to.
    int fittedWidth_ = 0, fittedHeight_ = 0;
    // Whether the window has had the size asked for at set-up.
    bool windowSettled_ = false;
    // Whether the start-up update is behind.
    bool startedFrames_ = false;
    std::unique_ptr<KelvraOscReceiver> osc_;
    std::unique_ptr<KelvraPanel> panel_;
    KelvraPanel::Change panelChange_;
    // What the panel changed in the last draw, for the next update to apply.
    std::vector<ofSessionEvent> panelEvents_;
    bool pointerDown_ = false;
    KelvraOscReceiver::Handler oscHandler_;
    ofSessionEvent oscEvent_;
    // The last line that told of a refused OSC message.
    std::string lastOscRefusal_;
    std::unique_ptr<KelvraOscQuery> oscQuery_;
    std::vector<KelvraOscCommand> oscCommands_;
    std::unique_ptr<KelvraStageControls> stage_;
    KelvraStageControls::Handlers stageHandlers_;
    // Keys pressed since the last update, for the stage to act on there.
    std::vector<int> stageKeys_;
    std::vector<KelvraControlChange> recalled_;
    ofSessionEvent stageEvent_;
    // Whether the panel and the text over the picture show.
    bool overlayShown_ = true;
    ParameterSource sound_;
    std::vector<KelvraControlChange> soundChanges_;
    ofSessionEvent soundEvent_;
    // The moving picture, when the picture is a video.
    ofVideoPlayer video_;
    bool videoPlays_ = false;
    ofSessionWriter session_;
    // Reused frame by frame, so recording allocates nothing once it runs (events aside).
    ofSessionUpdate sessionUpdate_;
};
