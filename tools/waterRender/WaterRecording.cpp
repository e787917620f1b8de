#include "WaterRecording.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DemoSession.h"
#include "FrameRecorder.h"
#include "PfmFile.h"
#include "SessionReplay.h"
#include "ofAppHeadlessWindow.h"
#include "ofEndSignals.h"
#include "ofMain.h"
#include "ofOutputFile.h"
#include "ofVideoInput.h"
#include "testApp.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kKey = ' ';

int framesPerSecond(const RenderOptions& options) {
    return options.framesPerSecond > 0 ? options.framesPerSecond : kFramesPerSecond;
}

bool isFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<float> readBounceMap(testApp& app) {
    std::vector<float> texels;
    app.water.getInputTexture(1).readPixels(texels);
    return texels;
}

// The demo's own outputs and checks, beside the recorder's shared ones.
class WaterOutputs {
public:
    explicit WaterOutputs(const RenderOptions& options) : options_(options) {}

    // The application the checks and the bounce map look at, once the GL exists.
    void watch(testApp& watched) { app_ = &watched; }

    bool prepare() {
        std::string reason;
        if (!options_.bounceDir.empty()) reason = prepareOutputFolder(options_.bounceDir);
        if (reason.empty() &&
            (options_.bouncePfm.empty() || bounce_.open(options_.bouncePfm, reason)))
            return true;
        std::fprintf(stderr, "waterRender: %s\n", reason.c_str());
        return false;
    }

    std::string afterDisplay(int frame) {
        if (std::string reason = checkSetUp(frame); !reason.empty()) return reason;
        if (options_.bounceEvery > 0 && frame % options_.bounceEvery == 0) {
            if (std::string reason = writeFrameBounceMap(frame); !reason.empty()) return reason;
        }
        if (frame == options_.frames - 1 && bounce_.isOpen()) return writeBounceMap();
        return "";
    }

    std::string commit() {
        std::string reason;
        if (bounce_.isOpen() && !bounce_.commit(reason)) return reason;
        return "";
    }

private:
    // At the first frame, and at every frame that shows a window of another size (a
    // session's resize, which a fitted picture follows), for the GL may not hold the
    // water's framebuffers at that size.
    std::string checkSetUp(int frame) {
        const int width = ofGetWidth(), height = ofGetHeight();
        if (options_.allowMissingPicture ||
            (frame > 0 && width == checkedWidth_ && height == checkedHeight_)) {
            return "";
        }
        checkedWidth_ = width;
        checkedHeight_ = height;
        if (app_->water.isReady()) return "";
        if (frame == 0) {
            return "the water could not be set up, so the window is black; "
                   "--allow-missing-picture records it anyway";
        }
        return "the water could not be set up at the window's size " + std::to_string(width) + "x" +
               std::to_string(height) + " from frame " + std::to_string(frame) +
               " on, so the window is black";
    }

    // Each file complete under its own name as soon as its frame is done.
    std::string writeFrameBounceMap(int frame) {
        char name[32];
        std::snprintf(name, sizeof(name), "/bounce-%05d.pfm", frame);
        const std::string path = options_.bounceDir + name;
        const ofTexture& texture = app_->water.getInputTexture(1);
        ofOutputFile file;
        std::string reason;
        // Opening and committing name the file in their reasons already.
        if (!file.open(path, reason)) return reason;
        if (!writePfm(file.file(), static_cast<int>(texture.getWidth()),
                      static_cast<int>(texture.getHeight()), readBounceMap(*app_), reason)) {
            return "cannot write " + path + ": " + reason;
        }
        if (!file.commit(reason)) return reason;
        return "";
    }

    std::string writeBounceMap() {
        const ofTexture& texture = app_->water.getInputTexture(1);
        std::string reason;
        if (writePfm(bounce_.file(), static_cast<int>(texture.getWidth()),
                     static_cast<int>(texture.getHeight()), readBounceMap(*app_), reason)) {
            return "";
        }
        return "cannot write " + options_.bouncePfm + ": " + reason;
    }

    const RenderOptions& options_;
    testApp* app_ = nullptr;
    ofOutputFile bounce_;
    // The window size the set-up was last checked at.
    int checkedWidth_ = 0, checkedHeight_ = 0;
};

// The session's settings and frame count in place of the command line's; false after
// saying why when the session cannot be read or repeated.
bool loadSession(const RenderOptions& given, ofSession& session, SessionReplay& replay,
                 RenderOptions& options, std::vector<int>& paceRepeats) {
    std::string reason;
    if (!ofReadSession(given.replay, session, reason, ofSessionCutShort::read)) {
        std::fprintf(stderr, "waterRender: --replay: %s\n", reason.c_str());
        return false;
    }
    if (session.cutShort) {
        std::fprintf(stderr,
                     "waterRender: --replay: %s: cut short after %zu updates (no end line: "
                     "the recording did not finish); replaying what it holds\n",
                     given.replay.c_str(), session.updates.size());
    }
    reason = demoSettingsFromSession(session, given.replay, options.demo);
    if (reason.empty() && !replay.prepare(session, reason)) reason = given.replay + ": " + reason;
    if (!reason.empty()) {
        std::fprintf(stderr, "waterRender: --replay: %s\n", reason.c_str());
        return false;
    }
    options.frames = replay.frameCount();
    if (!given.livePace) return true;
    if (!replay.livePace(framesPerSecond(given), paceRepeats, reason)) {
        std::fprintf(stderr, "waterRender: --live-pace: %s: %s\n", given.replay.c_str(),
                     reason.c_str());
        return false;
    }
    return true;
}

// A video picture that cannot play is refused before any window, as a bad option is.
bool videoPictureOpens(const std::string& picture) {
    int width = 0, height = 0;
    std::string reason;
    if (!ofIsVideoName(picture) || ofProbeVideo(picture, width, height, reason)) return true;
    std::fprintf(stderr, "waterRender: --picture %s: %s\n", picture.c_str(), reason.c_str());
    return false;
}

}  // namespace

int recordWater(const RenderOptions& given) {
    RenderOptions options = given;
    ofSession session;
    SessionReplay replay;
    std::vector<int> paceRepeats;
    const bool replaying = !given.replay.empty();
    if (replaying && !loadSession(given, session, replay, options, paceRepeats)) return 2;
    if (!options.dataDir.empty()) {
        ofSetDataPathRoot(options.dataDir);
        // A picture of its own needs no fondo.jpg.
        if (options.demo.picture == DemoSettings().picture && !isFile(ofToDataPath("fondo.jpg"))) {
            std::fprintf(stderr, "waterRender: --data: there is no fondo.jpg in %s\n",
                         options.dataDir.c_str());
            return 2;
        }
    }
    if (!videoPictureOpens(options.demo.picture)) return 2;
    // From the first temporary file on, an end signal ends the run through its exit path,
    // which removes the temporaries, even while the GL is being set up.
    const ofScopedEndSignals endSignals;
    FrameRecorder recorder("waterRender", options);
    recorder.setPaceRepeats(std::move(paceRepeats));
    WaterOutputs water(options);
    if (!recorder.prepare() || !water.prepare()) return 1;
    ofAppHeadlessWindow window;
    ofSetupOpenGL(&window, 1024, 768, 0);
    // The kit owns the application and destroys it when the run returns; the outputs only
    // use it from the hooks, while it is alive.
    testApp* app = new testApp(options.demo);
    water.watch(*app);
    recorder.attach(window, 1.0 / framesPerSecond(options), kKey);
    if (replaying) {
        replay.attach(window);
        replay.setEventTaker([app, &recorder, &given](const ofSessionEvent& event) {
            std::string reason;
            if (!app->applySessionEvent(event, reason)) {
                recorder.fail("--replay: " + given.replay + ": " + reason, 2);
            }
        });
    }
    recorder.setFrameHook([&water](int frame) { return water.afterDisplay(frame); });
    ofRunApp(app);
    int status = recorder.finish();
    if (status == 0) {
        if (const std::string reason = water.commit(); !reason.empty()) {
            std::fprintf(stderr, "\nwaterRender: %s\n", reason.c_str());
            status = 1;
        }
    }
    return status;
}
