#include "BenchPaths.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "RawGlWater.h"
#include "WaterModel.h"
#include "app/ofAppHeadlessWindow.h"
#include "graphics/ofImageEncoder.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

constexpr int kWarmUpFrames = 5;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs warm-up plus timed frames: prepare() untimed, then step() timed.
std::vector<double> timeFrames(int frames, const std::function<void()>& prepare,
                               const std::function<void()>& step) {
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    for (int frame = 0; frame < kWarmUpFrames + frames; ++frame) {
        prepare();
        const Clock::time_point start = Clock::now();
        step();
        if (frame >= kWarmUpFrames) times.push_back(millisecondsSince(start));
    }
    return times;
}

// A pointer going round in a circle, so the ripples keep coming wherever the size.
void pointerOnCircle(int frame, const BenchSize& size, int& x, int& y) {
    const double angle = frame * 0.1;
    x = static_cast<int>(size.width * (0.5 + 0.3 * std::cos(angle)));
    y = static_cast<int>(size.height * (0.5 + 0.3 * std::sin(angle)));
}

std::vector<double> kitUpdate(const BenchSize& size, int frames) {
    ofAppHeadlessWindow window;
    ofSetupOpenGL(&window, size.width, size.height, 0);
    ofEnableAlphaBlending();
    ofxWater water;
    water.allocate(size.width, size.height);
    int frame = 0;
    // The brush is painted as the demo paints it, outside the timed part.
    const auto paint = [&] {
        int x = 0, y = 0;
        pointerOnCircle(frame++, size, x, y);
        water.begin();
        ofFill();
        ofSetColor(125, 255);
        ofEllipse(static_cast<float>(x), static_cast<float>(y), 10, 10);
        water.end();
        glFinish();
    };
    return timeFrames(frames, paint, [&] {
        water.update();
        glFinish();
    });
}

// The demo at the bench's size: its own setup, update and draw, then the window reshaped
// to the picture so that draw() covers every pixel.
class SizedDemo : public testApp {
public:
    SizedDemo(int width, int height) : width(width), height(height) {}
    void setup() override {
        testApp::setup();
        ofSetWindowShape(width, height);
    }

private:
    int width, height;
};

// A picture of the bench's size for the demo to load: tiles of two blues.
bool writeBenchPicture(const std::string& folder, const BenchSize& size) {
    std::vector<unsigned char> rgba(static_cast<size_t>(size.width) * size.height * 4, 255);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            unsigned char* p = &rgba[(static_cast<size_t>(y) * size.width + x) * 4];
            const bool light = ((x / 32) + (y / 32)) % 2 == 0;
            p[0] = light ? 90 : 40;
            p[1] = light ? 170 : 120;
            p[2] = light ? 210 : 180;
        }
    }
    std::string reason;
    // Flat 32 x 32 blocks line up with JPEG's 8 x 8 ones, so the picture loses nothing.
    if (ofWriteImageFile(folder + "/fondo.jpg", rgba.data(), size.width, size.height, reason))
        return true;
    std::fprintf(stderr, "waterBench: %s\n", reason.c_str());
    return false;
}

std::vector<double> kitFrame(const BenchSize& size, int frames) {
    char folder[] = "/tmp/waterBench-XXXXXX";
    if (!mkdtemp(folder) || !writeBenchPicture(folder, size)) return {};
    ofSetDataPathRoot(folder);
    ofAppHeadlessWindow window;
    ofSetupOpenGL(&window, 1024, 768, 0);
    window.setFrameCount(kWarmUpFrames + frames);
    window.setFixedTimeStep(1.0 / 60);
    for (int frame = 1; frame < kWarmUpFrames + frames; ++frame) {
        int x = 0, y = 0;
        pointerOnCircle(frame, size, x, y);
        window.addPointerMove(frame, x, y);
    }
    // A frame is everything from one display to the next: events, update, draw, present.
    std::vector<double> times;
    Clock::time_point frameStart = Clock::now();
    window.setAfterDisplay([&](int frame) {
        glFinish();
        if (frame >= kWarmUpFrames) times.push_back(millisecondsSince(frameStart));
        frameStart = Clock::now();
    });
    ofRunApp(new SizedDemo(size.width, size.height));
    unlink((std::string(folder) + "/fondo.jpg").c_str());
    rmdir(folder);
    return times;
}

std::vector<double> rawGlUpdate(const BenchSize& size, int frames) {
    RawGlWater water(size.width, size.height);
    if (!water.ready()) return {};
    return timeFrames(
        frames, [] { glFinish(); },
        [&] {
            water.update();
            glFinish();
        });
}

std::vector<double> cpuModel(const BenchSize& size, int frames, unsigned threads) {
    water_model::WaterModel model(size.width, size.height);
    int frame = 0;
    const auto paint = [&] {
        int x = 0, y = 0;
        pointerOnCircle(frame++, size, x, y);
        model.paint(x, y, 125.f / 255.f);
    };
    return timeFrames(frames, paint, [&] { model.update(threads); });
}

// The floor: the bytes one update moves, at the rate all cores together copy memory.
// The copy runs over buffers as large as one update's traffic (and never under 64 MiB, so
// caches do not flatter it); a copy reads and writes each byte once.
std::vector<double> bandwidthFloor(const BenchSize& size, int frames) {
    const double frameBytes = kPassBytesPerPixel * size.width * size.height;
    const size_t copyBytes =
        std::max<size_t>(static_cast<size_t>(frameBytes / 2), size_t(64) << 20);
    std::vector<unsigned char> from(copyBytes, 1), to(copyBytes, 0);
    water_model::RowWorkers workers;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    constexpr int kBands = 1024;
    auto copyBand = [&](int first, int end) {
        const size_t begin = copyBytes * first / kBands, stop = copyBytes * end / kBands;
        std::memcpy(to.data() + begin, from.data() + begin, stop - begin);
    };
    std::vector<double> copies = timeFrames(
        frames, [] {}, [&] { workers.forEachBand(kBands, threads, copyBand); });
    for (double& ms : copies) ms *= frameBytes / (2.0 * static_cast<double>(copyBytes));
    return copies;
}

}  // namespace

std::vector<double> measurePath(const std::string& path, const BenchSize& size, int frames) {
    if (path == "kit-update") return kitUpdate(size, frames);
    if (path == "kit-frame") return kitFrame(size, frames);
    if (path == "raw-gl-update") return rawGlUpdate(size, frames);
    if (path == "cpu-1") return cpuModel(size, frames, 1);
    if (path == "cpu-all") return cpuModel(size, frames, 0);
    if (path == "floor") return bandwidthFloor(size, frames);
    return {};
}
