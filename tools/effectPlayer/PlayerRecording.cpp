#include "PlayerRecording.h"

#include "FrameRecorder.h"
#include "PlayerApp.h"
#include "ofAppHeadlessWindow.h"
#include "ofEndSignals.h"
#include "ofMain.h"
#include "ofSoundInput.h"

int recordPlayer(const PlayerOptions& options, const std::string& programText) {
    // From the first temporary file on, an end signal ends the run through its exit path,
    // which removes the temporaries, even while the GL is being set up.
    const ofScopedEndSignals endSignals;
    FrameRecorder recorder("effectPlayer", options);
    if (!recorder.prepare()) return 1;
    ofAppHeadlessWindow window;
    ofSetupOpenGL(&window, options.width, options.height, 0);
    // The kit owns the application and destroys it when the run returns; the hook only
    // uses it while it is alive.
    auto* app = new PlayerApp(options, programText, PlayerApp::Mode::Recording);
    recorder.attach(window, 1.0 / options.fps, ' ');
    recorder.setFrameHook([app](int) { return app->recordingProblem(); });
    recorder.setVideoSound(
        OF_SOUND_SAMPLE_RATE, [app] { return app->videoSound().isPresent(); },
        [app](long long first, int count, float* stereo) {
            app->videoSound().samples(first, count, stereo);
        });
    ofRunApp(app);
    return recorder.finish();
}
