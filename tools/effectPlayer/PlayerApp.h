#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BuildReport.h"
#include "FeedbackEffect.h"
#include "FileWatcher.h"
#include "KelvraFormatEffect.h"
#include "KelvraOscReceiver.h"
#include "KelvraPanel.h"
#include "MessageOverlay.h"
#include "PlayerClock.h"
#include "PlayerOptions.h"
#include "PlayerParameters.h"
#include "ofMain.h"
#include "ofVideoPlayer.h"

// The player: one feedback effect running the program file, its newest output drawn to
// the window each frame, the file's pictures in its inputs. In a live run the file is
// watched and each save rebuilt; a save that does not build keeps the running program
// and shows the compiler's messages over the picture until a save builds again.
class PlayerApp : public ofBaseApp {
public:
    // Page: a live run in a browser page, whose program is a copy of a file of the page's
    // origin, so there is nothing to watch and no process to end.
    enum class Mode { Live, Recording, Page };

    // `programText` is the file's text as read before the window opened.
    PlayerApp(PlayerOptions options, std::string programText, Mode mode);

    void setup() override;
    void update() override;
    void draw() override;
    void keyPressed(int key) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;

    // Takes OSC messages from the receiver from here on, between frames: /param/NAME v...
    // sets a parameter as --uniform does, /pause [0|1] pauses (toggles without a value),
    // /restart restarts.
    void listenForOsc(std::unique_ptr<KelvraOscReceiver> receiver);
    const KelvraOscReceiver* getOscReceiver() const { return osc_.get(); }

    FeedbackEffect& getEffect() { return effect_; }
    // The effect that runs Shadertoy, ISF and glslViewer programs.
    KelvraFormatEffect& getFormatEffect() { return formatEffect_; }
    bool runsAFormat() const { return runsFormat_; }
    const std::string& getFileName() const { return fileName_; }
    // Whether the file's text (some version of it) is what runs, rather than the
    // framework's default program.
    bool runsTheFile() const { return fileRuns_; }
    const MessageOverlay& getOverlay() const { return overlay_; }
    bool isPaused() const { return clock_.isPaused(); }
    // Why the effect's framebuffers cannot hold its frames (the GL could not make one at
    // the size and format asked for), or "" when every one has storage.
    std::string storageProblem() const;
    // Why a recording of the run would hold nothing worth keeping, or "": framebuffers
    // without storage, or a file that does not build (the framework's own program runs).
    std::string recordingProblem() const;

private:
    void loadPictures();
    void fillInputsIfNew();
    void build(const std::string& text);
    void giveUniforms(const KelvraProgramSource& source);
    KelvraParameters& parameterTable();
    bool setParameter(const std::string& name, const std::vector<float>& values,
                      const std::string& from);
    bool takeOscMessage(const std::string& address, const std::vector<float>& numbers);
    void startPanel();
    void takePanelButton(const std::string& label);
    void setPaused(bool paused);
    void showMessages(const std::vector<std::string>& lines);
    void clearMessages();
    void rewindVideos();
    void refuse(const std::vector<std::string>& messages);
    void fillFormatPictures();
    void watchIncludes(const std::vector<std::string>& files);
    KelvraFrameState frameState();
    void reload();
    void restart();
    void showTitle();
    void drawOutput() const;
    void savePicture();
    const ofTexture& pictureTexture(size_t n);
    void drawPictureInto(int n);
    void drawVideoFrame(size_t n, double x, double y) const;
    void allocateFittedVideo(size_t n);
    void drawFittedVideo(size_t n);
    void showNewVideoFrames();
    void takeNewVideoFrame(size_t n);

    PlayerOptions options_;
    std::string fileName_;
    std::string initialText_;
    Mode mode_;

    FeedbackEffect effect_;
    KelvraFormatEffect formatEffect_;
    bool runsFormat_ = false;
    std::vector<std::unique_ptr<ofImage>> importedPictures_;
    std::vector<std::unique_ptr<FileWatcher>> includeWatchers_;
    bool pointerDown_ = false;
    float lastTime_ = 0;
    BuildReport report_;
    FileWatcher watcher_;
    MessageOverlay overlay_;
    PlayerClock clock_;
    // Each picture as it lands in its input, and where. A video's entry in videos_ plays
    // in place of its (empty) still; stills have none there.
    std::vector<std::unique_ptr<ofImage>> pictures_;
    std::vector<std::unique_ptr<ofVideoPlayer>> videos_;
    // With --fit, each video's fitted frame for the formats (none for stills).
    std::vector<std::unique_ptr<ofFbo>> fittedVideos_;
    std::vector<ofPictureLayout> layouts_;
    const ofFbo* filledInputs_ = nullptr;
    // A paused player still shows the first frame after a restart or a new program.
    bool stepWhilePaused_ = false;
    bool fileRuns_ = false;
    // Each press of s asks; the next draw saves as many, once the output is in the window.
    int savesPending_ = 0;
    int nextPictureNumber_ = 1;
    ofFbo saveTarget_;
    std::vector<unsigned char> savedPixels_;
    float titleShownAt_ = -1;
    std::string title_;

    // What the panel and OSC set, kept across builds; used only when one of them is on.
    PlayerParameters controlled_;
    std::unique_ptr<KelvraPanel> panel_;
    KelvraPanel::Change panelChange_;
    bool panelShown_ = true;
    // The panel's restart button acts before the next update, outside the panel's frame.
    bool restartAsked_ = false;
    std::unique_ptr<KelvraOscReceiver> osc_;
    KelvraOscReceiver::Handler oscHandler_;
};
