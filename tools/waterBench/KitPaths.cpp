#include "KitPaths.h"

#include <sys/stat.h>

#include <array>

#include "FrameTimer.h"
#include "GlRunCheck.h"
#include "ofAppHeadlessWindow.h"
#include "ofGLFinish.h"
#include "ofImageEncoder.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

// Why the GL just set up cannot measure at this size, or "". (A kit that got no GL has
// ended the process already, its reason logged.)
std::string setUpProblem(const KitErrorWatch& watch, const BenchSize& size) {
    const std::string refusal = sizeRefusal(size, currentGlLimits());
    return refusal.empty() ? watch.firstError() : refusal;
}

// The demo at the bench's size: its own setup, update and draw, then the window reshaped
// to the picture so that draw() covers every pixel.
class SizedDemo : public testApp {
public:
    SizedDemo(int width, int height) : width_(width), height_(height) {}
    SizedDemo(int width, int height, const ofxWaterResolution& resolution)
        : testApp(withResolution(resolution)), width_(width), height_(height) {}
    void setup() override {
        testApp::setup();
        ofSetWindowShape(width_, height_);
    }

private:
    static DemoSettings withResolution(const ofxWaterResolution& resolution) {
        DemoSettings settings;
        settings.resolution = resolution;
        return settings;
    }

    int width_, height_;
};

// The demo with the GL finished around each pass, each timed frame's pass times kept in
// rows: the effect's passes in the order of ofxWater::Pass, then the window draw (which
// holds the render, since the demo renders straight into the window).
class PassTimedDemo : public SizedDemo {
public:
    PassTimedDemo(int width, int height, std::vector<std::vector<double>>& rows)
        : SizedDemo(width, height), rows_(rows) {}
    void setup() override {
        SizedDemo::setup();
        water.passObserver = [this](ofxWater::Pass pass, bool finished) {
            fence(static_cast<size_t>(pass), finished);
        };
    }
    void draw() override {
        fence(kWindowDrawRow, false);
        testApp::draw();
        fence(kWindowDrawRow, true);
    }

private:
    static constexpr size_t kWindowDrawRow = 2;

    void fence(size_t row, bool finished) {
        ofFinishGL();
        if (!finished) {
            passStarts_[row] = BenchClock::now();
        } else if (ofGetFrameNum() >= kWarmUpFrames) {
            rows_[row].push_back(millisecondsSince(passStarts_[row]));
        }
    }

    std::vector<std::vector<double>>& rows_;
    std::array<BenchClock::time_point, kWindowDrawRow + 1> passStarts_;
};

// A picture of the bench's size for the demo to load: tiles of two blues.
std::string writeBenchPicture(const std::string& folder, const BenchSize& size) {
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
    ofWriteImageFile(folder + "/fondo.jpg", rgba.data(), size.width, size.height, reason);
    return reason;
}

// Runs the demo for the warm-up and timed frames with the pointer circling, on a headless
// window; afterFrame, when set, gets each displayed frame's number after its glFinish. The
// demo is made once the GL exists, since its effect builds its programs when constructed.
PathMeasurement runDemo(const PathContext& context, const std::function<testApp*()>& makeDemo,
                        std::vector<std::vector<double>>& rows,
                        const std::function<void(int frame)>& afterFrame) {
    const KitErrorWatch watch;
    ofAppHeadlessWindow window;
    ofSetupOpenGL(&window, 1024, 768, 0);
    std::string problem = setUpProblem(watch, context.size);
    if (problem.empty()) problem = writeBenchPicture(context.scratch, context.size);
    if (!problem.empty()) return failedPath(problem);
    ofSetDataPathRoot(context.scratch);
    window.setFrameCount(kWarmUpFrames + context.frames);
    window.setFixedTimeStep(1.0 / 60);
    for (int frame = 1; frame < kWarmUpFrames + context.frames; ++frame) {
        int x = 0, y = 0;
        pointerOnCircle(frame, context.size, x, y);
        window.addPointerMove(frame, x, y);
    }
    window.setAfterDisplay([&](int frame) {
        ofFinishGL();
        if (afterFrame) afterFrame(frame);
    });
    ofRunApp(makeDemo());
    return finishGlRun(watch, std::move(rows));
}

// A frame is everything from one display to the next.
PathMeasurement timeDemoFrames(const PathContext& context,
                               const std::function<testApp*()>& makeDemo) {
    std::vector<std::vector<double>> rows(1);
    return runDemo(context, makeDemo, rows, timeDisplayIntervals(rows[0]));
}

}  // namespace

PathMeasurement kitUpdate(const PathContext& context) {
    const BenchSize& size = context.size;
    const KitErrorWatch watch;
    ofAppHeadlessWindow window;
    ofSetupOpenGL(&window, size.width, size.height, 0);
    const std::string problem = setUpProblem(watch, size);
    if (!problem.empty()) return failedPath(problem);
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
        ofFinishGL();
    };
    std::vector<double> times = timeFrames(context.frames, paint, [&] {
        water.update();
        ofFinishGL();
    });
    return finishGlRun(watch, {std::move(times)});
}

PathMeasurement kitFrame(const PathContext& context) {
    return timeDemoFrames(context,
                          [&] { return new SizedDemo(context.size.width, context.size.height); });
}

PathMeasurement kitFrameHalf(const PathContext& context) {
    return timeDemoFrames(context, [&] {
        return new SizedDemo(context.size.width, context.size.height, context.resolution);
    });
}

PathMeasurement kitFrameCover(const PathContext& context) {
    const BenchSize photoSize{4000, 3000};
    const std::string photoFolder = context.scratch + "/photo";
    mkdir(photoFolder.c_str(), 0700);
    if (const std::string problem = writeBenchPicture(photoFolder, photoSize); !problem.empty())
        return failedPath(problem);
    DemoSettings settings;
    settings.picture = photoFolder + "/fondo.jpg";
    settings.width = context.size.width;
    settings.height = context.size.height;
    settings.fit = ofFitMode::Cover;
    return timeDemoFrames(context, [&] { return new testApp(settings); });
}

PathMeasurement kitPasses(const PathContext& context) {
    std::vector<std::vector<double>> rows(3);
    const auto makeDemo = [&] {
        return new PassTimedDemo(context.size.width, context.size.height, rows);
    };
    return runDemo(context, makeDemo, rows, nullptr);
}
