#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

constexpr int kFrames = 20000;
constexpr int kWarmUpFrames = 100;
constexpr int kCheckEvery = 500;
constexpr int kPictureWidth = 160, kPictureHeight = 120;

// After the warm-up every GL object exists and llvmpipe has compiled the variants of the
// few programs the demo draws with, so from there on the resident size only wanders with
// malloc's arenas and the driver's caches, by well under a mebibyte in practice. Eight
// MiB catches any per-frame leak of a GL object (one 160 x 120 float texture is 300 KiB)
// and any per-frame allocation of more than about 400 bytes that is never given back.
constexpr long kResidentSlackKiB = 8 * 1024;

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
        if (field == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// The pointer sweeps a Lissajous figure over the picture and past its edges (the
// window is four times the picture's width), so the brush also paints outside the
// height field; keys are pressed and released in bursts, sometimes two at once.
void scriptInput(ofAppHeadlessWindow& window) {
    for (int frame = 1; frame < kFrames; frame += 7) {
        const double t = frame * 0.01;
        const int x = static_cast<int>(100 + 110 * std::sin(1.3 * t));
        const int y = static_cast<int>(70 + 80 * std::sin(0.7 * t + 0.5));
        window.addPointerMove(frame, x, y);
    }
    for (int frame = 250; frame + 120 < kFrames; frame += 900) {
        window.addKeyPress(frame, 'a');
        window.addKeyPress(frame + 40, OF_KEY_SPECIAL_OFFSET + 101);
        window.addKeyRelease(frame + 80, 'a');
        window.addKeyRelease(frame + 120, OF_KEY_SPECIAL_OFFSET + 101);
    }
}

struct SoakRecord {
    int framesRun = 0;
    int checkpoints = 0;
    long residentAfterWarmUpKiB = -1;
    long residentAtEndKiB = -1;
    float largestHeight = 0;
    std::vector<std::string> problems;
};

void checkHeights(const ofFbo& bounceMap, int frame, SoakRecord& record) {
    const std::vector<float> texels = readTexels(bounceMap);
    for (size_t i = 0; i < texels.size(); ++i) {
        if (!std::isfinite(texels[i])) {
            record.problems.push_back("frame " + std::to_string(frame) +
                                      ": height not finite at texel " + std::to_string(i / 4));
            return;
        }
        if (i % 4 != 3) record.largestHeight = std::max(record.largestHeight, std::fabs(texels[i]));
    }
}

void checkGlErrors(int frame, SoakRecord& record) {
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        record.problems.push_back("frame " + std::to_string(frame) + ": GL error " +
                                  std::to_string(error));
    }
}

TEST(DemoSoak, TwentyThousandFramesKeepHeightsFiniteRaiseNoGlErrorAndHoldTheirMemory) {
    resetKitState();
    const TemporaryDataFolder pictures("soak");
    pictures.write("fondo.jpg", testPictures::makeJpeg(testPictures::JpegLayout::Rgb420,
                                                       kPictureWidth, kPictureHeight)
                                    .file);

    ofAppHeadlessWindow& window = headlessWindow();
    window.clearRunSettings();
    ofSetupOpenGL(&window, 1024, 768, 0);
    window.setFrameCount(kFrames);
    window.setFixedTimeStep(1.0 / 60);
    scriptInput(window);

    testApp* app = new testApp;
    SoakRecord record;
    window.setAfterDisplay([&](int frame) {
        record.framesRun = frame + 1;
        if (frame == kWarmUpFrames - 1) record.residentAfterWarmUpKiB = residentKiB();
        if (frame % kCheckEvery != 0 && frame != kFrames - 1) return;
        ++record.checkpoints;
        checkHeights(app->water.inputBuffers[1], frame, record);
        checkGlErrors(frame, record);
        if (frame == kFrames - 1) record.residentAtEndKiB = residentKiB();
    });
    const auto start = std::chrono::steady_clock::now();
    ofRunApp(app);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    window.clearRunSettings();
    resetKitState();

    std::printf(
        "soak: %d frames in %.1f s; resident %ld KiB after %d frames, %ld KiB at the end "
        "(%+ld KiB); largest |height| %g\n",
        record.framesRun, elapsed.count(), record.residentAfterWarmUpKiB, kWarmUpFrames,
        record.residentAtEndKiB, record.residentAtEndKiB - record.residentAfterWarmUpKiB,
        record.largestHeight);
    EXPECT_EQ(record.framesRun, kFrames);
    EXPECT_EQ(record.checkpoints, kFrames / kCheckEvery + 1);
    EXPECT_TRUE(record.problems.empty()) << record.problems.front();
    ASSERT_GT(record.residentAfterWarmUpKiB, 0);
    EXPECT_LE(record.residentAtEndKiB - record.residentAfterWarmUpKiB, kResidentSlackKiB);
}

}  // namespace
