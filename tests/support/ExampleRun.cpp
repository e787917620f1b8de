/*
 * Each test starts from a reset kit with a 640 x 480 window and leaves no script behind. run()
 * must set frame count and callback before ofRunApp(), and all frames share one pixel buffer.
 */
#include "ExampleRun.h"

void ExampleRunTest::SetUp() {
    resetKitState();
    window().clearRunSettings();
    // What an example's main() does; its setup() then shapes the window.
    ofSetupOpenGL(&window(), 640, 480, 0);
    window().setFixedTimeStep(1.0 / 60);
}

void ExampleRunTest::TearDown() {
    window().clearRunSettings();
    resetKitState();
}

void ExampleRunTest::run(
    ofBaseApp* app, int frames,
    const std::function<void(int, const std::vector<unsigned char>&)>& afterDisplay) {
    window().setFrameCount(frames);
    std::vector<unsigned char> pixels;
    window().setAfterDisplay([&](int frame) {
        window().readPixels(pixels);
        afterDisplay(frame, pixels);
    });
    ofRunApp(app);
}
