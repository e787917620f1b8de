#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "HeadlessGL.h"
#include "detail/ofRenderTarget.h"
#include "detail/ofTimeHooks.h"
#include "ofMain.h"
#include "ofOutputFile.h"
#include "ofUpdateGate.h"

namespace {

// Logs every call the loop makes, with the frame number it was made in.
class RecordingApp : public ofBaseApp {
public:
    explicit RecordingApp(std::vector<std::string>& log) : log_(log) {}
    ~RecordingApp() override { record("destroyed"); }

    void setup() override { record("setup"); }
    void update() override { record("update"); }
    void draw() override { record("draw"); }
    void exit() override { record("exit"); }
    void keyPressed(int key) override { record("keyPressed " + std::to_string(key)); }
    void keyReleased(int key) override { record("keyReleased " + std::to_string(key)); }
    void mouseMoved(int x, int y) override { recordPointer("mouseMoved", x, y, -1); }
    void mouseDragged(int x, int y, int b) override { recordPointer("mouseDragged", x, y, b); }
    void mousePressed(int x, int y, int b) override { recordPointer("mousePressed", x, y, b); }
    void mouseReleased(int x, int y, int b) override { recordPointer("mouseReleased", x, y, b); }

private:
    void record(const std::string& call) {
        log_.push_back(call + " @" + std::to_string(ofGetFrameNum()));
    }
    // The members and the kit's pointer must already hold the position the handler gets.
    void recordPointer(const std::string& call, int x, int y, int button) {
        const bool consistent =
            mouseX == x && mouseY == y && ofGetMouseX() == x && ofGetMouseY() == y;
        record(call + " " + std::to_string(x) + "," + std::to_string(y) +
               (button >= 0 ? " button " + std::to_string(button) : "") +
               (consistent ? "" : " (position not stored)"));
    }

    std::vector<std::string>& log_;
};

class AppRunnerTest : public testing::Test {
protected:
    void SetUp() override {
        resetKitState();
        window().clearRunSettings();
        ofSetupOpenGL(&window(), 640, 480, 0);
    }
    void TearDown() override {
        window().clearRunSettings();
        resetKitState();
    }
    static ofAppHeadlessWindow& window() { return headlessWindow(); }
};

std::string at(const std::string& call, int frame) {
    return call + " @" + std::to_string(frame);
}

TEST_F(AppRunnerTest, StartUpRunsSetupAndOneUpdateThenEachFrameUpdatesAndDraws) {
    std::vector<std::string> log;
    const int frames = 4;
    window().setFrameCount(frames);
    ofRunApp(new RecordingApp(log));

    std::vector<std::string> expected = {at("setup", 0), at("update", 0)};
    for (int frame = 0; frame < frames; ++frame) {
        expected.push_back(at("update", frame));
        expected.push_back(at("draw", frame));
    }
    // The loop has reset its counters by the time the application ends.
    expected.push_back(at("exit", frames));
    expected.push_back(at("destroyed", 0));
    EXPECT_EQ(log, expected);
}

// The window is cleared to the background before each draw(), and draw() gets a screen
// with the origin top-left and y down.
class PaintsOnFirstFrameOnly : public ofBaseApp {
    void setup() override { ofBackground(ofColor(20, 40, 60, 255)); }
    void draw() override {
        if (ofGetFrameNum() != 0) return;
        ofSetColor(255, 0, 0);
        ofEllipse(100, 30, 20, 20);
    }
};

TEST_F(AppRunnerTest, EachFrameStartsFromTheBackgroundOnAScreenWithYDown) {
    std::vector<std::vector<unsigned char>> frames;
    window().setFrameCount(2);
    window().setAfterDisplay([&](int) {
        frames.emplace_back();
        window().readPixels(frames.back());
    });
    ofRunApp(new PaintsOnFirstFrameOnly);

    ASSERT_EQ(frames.size(), 2u);
    const auto pixel = [](const std::vector<unsigned char>& rgba, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 640 + x) * 4;
        return std::vector<int>(rgba.begin() + i, rgba.begin() + i + 4);
    };
    const std::vector<int> red = {255, 0, 0, 255}, background = {20, 40, 60, 255};
    EXPECT_EQ(pixel(frames[0], 100, 30), red);
    EXPECT_EQ(pixel(frames[0], 100, 480 - 30), background);  // not mirrored
    EXPECT_EQ(pixel(frames[1], 100, 30), background);
}

class ReshapesInSetup : public ofBaseApp {
public:
    explicit ReshapesInSetup(std::vector<int>& widths) : widths(widths) {}
    void setup() override { ofSetWindowShape(320, 200); }
    void draw() override { widths.push_back(ofGetWidth() * 1000 + ofGetHeight()); }
    std::vector<int>& widths;
};

TEST_F(AppRunnerTest, TheShapeRequestedInSetupHoldsFromTheFirstFrame) {
    std::vector<int> sizes;
    window().setFrameCount(2);
    ofRunApp(new ReshapesInSetup(sizes));
    EXPECT_EQ(sizes, (std::vector<int>{320200, 320200}));
}

// What update() saw of the clock, frame by frame.
class ClockWatcher : public ofBaseApp {
public:
    explicit ClockWatcher(std::vector<std::pair<float, float>>& seen) : seen(seen) {}
    void update() override { seen.emplace_back(ofGetFrameRate(), ofGetElapsedTimef()); }
    std::vector<std::pair<float, float>>& seen;
};

struct ClockCase {
    double step;
    int frames;
};

void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << "step " << c.step << " s, " << c.frames << " frames";
}

class FrameRateTest : public AppRunnerTest, public testing::WithParamInterface<ClockCase> {};

TEST_P(FrameRateTest, TheEstimateStartsAt60AndFollowsTheStepsOfTheFixedClock) {
    const ClockCase c = GetParam();
    std::vector<std::pair<float, float>> seen;
    window().setFixedTimeStep(c.step);
    window().setFrameCount(c.frames);
    ofRunApp(new ClockWatcher(seen));

    ASSERT_EQ(seen.size(), static_cast<size_t>(c.frames + 1));
    float estimate = 60.f;
    EXPECT_EQ(seen[0].first, 60.f);
    EXPECT_EQ(seen[0].second, 0.f);
    for (int frame = 0; frame < c.frames; ++frame) {
        if (c.step > 0.00001)
            estimate = 0.9f * estimate + 0.1f * (1.f / static_cast<float>(c.step));
        // The kit takes 1 / step from a difference of two double clock readings, which may
        // differ from the float 1 / step in the last bit or so: a few float ulps.
        EXPECT_FLOAT_EQ(seen[frame + 1].first, estimate) << "frame " << frame;
        EXPECT_NEAR(seen[frame + 1].second, (frame + 1) * c.step, 1e-5) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, FrameRateTest,
                         testing::Values(ClockCase{1.0 / 30, 6}, ClockCase{1.0 / 120, 4},
                                         ClockCase{0.25, 3},
                                         // Too short to measure: the estimate stays put.
                                         ClockCase{0.000005, 3}));

TEST_F(FrameRateTest, TheFirstStepsFrom60At30FramesPerSecondAre57Then54Point3) {
    std::vector<std::pair<float, float>> seen;
    window().setFixedTimeStep(1.0 / 30);
    window().setFrameCount(2);
    ofRunApp(new ClockWatcher(seen));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(seen[1].first, 57.f);
    EXPECT_FLOAT_EQ(seen[2].first, 54.3f);
}

// Which of two keys update() finds held, frame by frame.
class KeyWatcher : public ofBaseApp {
public:
    explicit KeyWatcher(std::vector<std::string>& seen) : seen(seen) {}
    void update() override {
        seen.push_back(std::string(ofGetKeyPressed(-1) ? "any" : "none") +
                       (ofGetKeyPressed('a') ? " a" : "") +
                       (ofGetKeyPressed(OF_KEY_SPECIAL_OFFSET + 100) ? " left" : ""));
    }
    std::vector<std::string>& seen;
};

TEST_F(AppRunnerTest, TheHeldKeySetTracksTwoKeysAndSpecialKeysAreOffsetBy256) {
    const int left = OF_KEY_SPECIAL_OFFSET + 100;  // GLUT's left arrow
    window().addKeyPress(1, 'a');
    window().addKeyPress(2, left);
    window().addKeyRelease(3, 'a');
    window().addKeyRelease(4, left);
    window().setFrameCount(6);
    std::vector<std::string> seen;
    ofRunApp(new KeyWatcher(seen));
    // The start-up update, then frames 0 to 5.
    EXPECT_EQ(seen, (std::vector<std::string>{"none", "none", "any a", "any a left", "any left",
                                              "none", "none"}));
}

TEST_F(AppRunnerTest, PointerEventsReachTheAppOnlyAfterTheFirstFrame) {
    window().addPointerMove(0, 5, 6);
    window().addPointerMove(1, 7, 8);
    window().addPointerPress(2, 9, 10, 0);
    window().addPointerDrag(2, 11, 12, 0);
    window().addPointerRelease(2, 13, 14, 0);
    window().setFrameCount(3);
    std::vector<std::string> log;
    auto app = std::make_shared<RecordingApp>(log);
    app->mouseX = app->mouseY = 99;
    ofRunApp(app);
    app.reset();  // the kit has let go of its share

    EXPECT_EQ(log, (std::vector<std::string>{
                       at("setup", 0), at("update", 0), at("update", 0), at("draw", 0),
                       at("mouseMoved 7,8", 1), at("update", 1), at("draw", 1),
                       at("mousePressed 9,10 button 0", 2), at("mouseDragged 11,12 button 0", 2),
                       at("mouseReleased 13,14 button 0", 2), at("update", 2), at("draw", 2),
                       at("exit", 3), at("destroyed", 0)}));
}

// A pointer script and a replayed session both feed the run before each update: every
// hook added sees each frame, in the order they were added, the window's own one too.
TEST_F(AppRunnerTest, BeforeUpdateHooksStackAndEachStopsWithItsHandle) {
    std::vector<std::string> log;
    const auto note = [&log](const std::string& who) {
        return [&log, who](int frame) { log.push_back(at(who, frame)); };
    };
    window().setBeforeUpdate(note("own"));
    const ofHookHandle pointer = window().addBeforeUpdate(note("pointer"));
    ofHookHandle replay = window().addBeforeUpdate(note("replay"));
    const ofHookHandle shown = window().addAfterDisplay([&](int frame) {
        if (frame == 0) replay.remove();
    });
    window().setFrameCount(2);
    ofRunApp(new RecordingApp(log));

    EXPECT_EQ(log,
              (std::vector<std::string>{
                  at("setup", 0), at("update", 0), at("own", 0), at("pointer", 0), at("replay", 0),
                  at("update", 0), at("draw", 0), at("own", 1), at("pointer", 1), at("update", 1),
                  at("draw", 1), at("exit", 2), at("destroyed", 0)}));
}

// A replay leaves out the updates the recorded run did not have; the frames still draw,
// and the start-up update, which no input can precede, always runs.
TEST_F(AppRunnerTest, UpdateGatesLeaveOutTheUpdatesAnyOfThemRefuses) {
    std::vector<std::string> log;
    std::vector<int> asked;
    const ofHookHandle oddOnly = ofAddUpdateGate([&](int frame) {
        asked.push_back(frame);
        return frame % 2 == 1;
    });
    ofHookHandle notThree = ofAddUpdateGate([](int frame) { return frame != 3; });
    window().setFrameCount(5);
    ofRunApp(new RecordingApp(log));

    EXPECT_EQ(
        log, (std::vector<std::string>{at("setup", 0), at("update", 0), at("draw", 0),
                                       at("update", 1), at("draw", 1), at("draw", 2), at("draw", 3),
                                       at("draw", 4), at("exit", 5), at("destroyed", 0)}));
    // Every gate is asked every frame, whatever another one answered.
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4}));

    notThree.remove();
    log.clear();
    window().setFrameCount(4);
    ofRunApp(new RecordingApp(log));
    EXPECT_EQ(std::count(log.begin(), log.end(), at("update", 3)), 1);
}

// The start of a run puts the pointer at (0, 0), and frame 0's pointer event is not seen.
class PointerAtStart : public ofBaseApp {
public:
    explicit PointerAtStart(std::vector<int>& seen) : seen(seen) {}
    void update() override {
        seen.insert(seen.end(), {mouseX, mouseY, ofGetMouseX(), ofGetMouseY()});
    }
    std::vector<int>& seen;
};

TEST_F(AppRunnerTest, ThePointerStartsAtTheOriginAndStaysThereUntilAFrameIsShown) {
    window().addPointerMove(0, 5, 6);
    window().addPointerMove(1, 7, 8);
    window().setFrameCount(2);
    std::vector<int> seen;
    auto app = std::make_shared<PointerAtStart>(seen);
    app->mouseX = app->mouseY = 99;
    ofRunApp(app);
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 7, 8}));
}

TEST_F(AppRunnerTest, ASecondRunStartsAfreshAfterTheFirstEndedWithAKeyHeld) {
    window().addKeyPress(0, 'q');
    window().setFixedTimeStep(0.5);
    window().setFrameCount(2);
    std::vector<std::pair<float, float>> first;
    ofRunApp(new ClockWatcher(first));

    window().clearRunSettings();
    window().setFrameCount(1);
    std::vector<std::string> keys, log;
    ofRunApp(new KeyWatcher(keys));
    ofRunApp(new RecordingApp(log));
    EXPECT_EQ(keys, (std::vector<std::string>{"none", "none"}));
    EXPECT_EQ(log.front(), at("setup", 0));
    EXPECT_FALSE(ofGetKeyPressed(-1));
    EXPECT_EQ(ofGetFrameRate(), 60.f);
}

// Run in a child: Escape at frame 2. Everything the app sees goes to standard output,
// unbuffered, since the process ends from inside the loop.
class EscapeWatcher : public ofBaseApp {
public:
    ~EscapeWatcher() override {
        // The GL must still answer while the application is destroyed.
        std::printf("destroyed, context %s\n", glGetString(GL_VERSION) ? "alive" : "gone");
    }
    void update() override { std::printf("update @%d\n", ofGetFrameNum()); }
    void keyPressed(int key) override { std::printf("keyPressed %d\n", key); }
    void exit() override { std::printf("exit\n"); }
};

int runUntilEscape() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ofAppHeadlessWindow& window = headlessWindow();
    ofSetupOpenGL(&window, 64, 48, 0);
    window.addKeyPress(2, 'x');
    window.addKeyPress(2, OF_KEY_ESC);
    window.setFrameCount(5);
    ofRunApp(new EscapeWatcher);
    std::printf("the loop returned\n");
    return 3;
}
const ChildRole escapeRole("escape", runUntilEscape);

TEST(AppRunnerExit, EscapeEndsTheProcessWithStatus0AfterExitAndDestructionWithTheContext) {
    const ChildResult child = runChildRole("escape");
    ASSERT_TRUE(child.exitedNormally);
    EXPECT_EQ(child.exitStatus, 0);
    EXPECT_EQ(child.output,
              "update @0\nupdate @0\nupdate @1\nkeyPressed 120\nkeyPressed 27\nexit\n"
              "destroyed, context alive\n");
}

// Run in a child: an application that keeps settings in its data folder, reading the
// path in setup() and again in exit() and its destructor, when Escape ends the process.
// The kit must still hold everything it had while the process ends.
class SettingsKeeper : public ofBaseApp {
public:
    ~SettingsKeeper() override { report("destroyed"); }
    void setup() override { report("setup"); }
    void exit() override { report("exit"); }

private:
    static void report(const char* when) {
        ofSetColor(10, 20, 30);
        std::printf("%s: %s, frame %d, style colour %d, elapsed %s\n", when,
                    ofToDataPath("settings.txt").c_str(), ofGetFrameNum(), ofGetStyle().color.g,
                    ofGetElapsedTimef() >= 0 ? "counted" : "negative");
    }
};

int runSettingsKeeperUntilEscape() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ofAppHeadlessWindow& window = headlessWindow();
    ofSetupOpenGL(&window, 64, 48, 0);
    window.addKeyPress(1, OF_KEY_ESC);
    window.setFrameCount(3);
    ofRunApp(new SettingsKeeper);
    return 3;
}
const ChildRole settingsKeeperRole("settings-keeper", runSettingsKeeperUntilEscape);

TEST(AppRunnerExit, AnApplicationEndedByTheKitMayStillCallTheKitInExitAndItsDestructor) {
    const ChildResult child = runChildRole("settings-keeper");
    ASSERT_TRUE(child.exitedNormally);
    EXPECT_EQ(child.exitStatus, 0);
    const std::string path = ofToDataPath("settings.txt");
    EXPECT_EQ(child.output,
              "setup: " + path + ", frame 0, style colour 20, elapsed counted\n" +  //
                  "exit: " + path + ", frame 1, style colour 20, elapsed counted\n" +
                  "destroyed: " + path + ", frame 0, style colour 20, elapsed counted\n");
}

// Run in a child: an application whose output, the process's first, opens in setup() and
// is committed in exit(), while the process is ended from update() by exit(). The
// application's end must come before the uncommitted temporaries are cleared away.
class CommitsInExit : public ofBaseApp {
public:
    void setup() override {
        std::string reason;
        if (file_.open(std::getenv("KIT_OUTPUT"), reason)) std::fputs("kept", file_.file());
    }
    void update() override {
        if (ofGetFrameNum() == 1) std::exit(0);
    }
    void exit() override {
        std::string reason;
        std::printf("%s\n", file_.commit(reason) ? "committed" : reason.c_str());
    }

private:
    ofOutputFile file_;
};

int runUntilExitFromUpdate() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ofSetupOpenGL(&headlessWindow(), 64, 48, 0);
    headlessWindow().setFrameCount(5);
    ofRunApp(new CommitsInExit);
    return 3;
}
const ChildRole exitFromUpdateRole("exit-from-update", runUntilExitFromUpdate);

TEST(AppRunnerExit, AFileOpenedInSetupIsStillCommittedInExitWhenTheProcessEndsEarly) {
    const std::string path = testing::TempDir() + "commit-in-exit-" + std::to_string(::getpid());
    const ChildResult child = runChildRole("exit-from-update", {"KIT_OUTPUT=" + path});
    ASSERT_TRUE(child.exitedNormally);
    EXPECT_EQ(child.exitStatus, 0);
    EXPECT_EQ(child.output, "committed\n");
    std::ifstream written(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "kept");
    std::remove(path.c_str());
}

// Leaves behind everything a run can change: style, saved styles, background, blending,
// an unfinished framebuffer bracket, automatic clearing off.
class LeavesStateBehind : public ofBaseApp {
public:
    void setup() override {
        ofBackground(ofColor(1, 2, 3, 255));
        ofEnableAlphaBlending();
        ofSetColor(40, 50, 60, 70);
        ofNoFill();
        ofPushStyle();
        ofSetBackgroundAuto(false);
        framebuffer.allocate(16, 16);
        framebuffer.begin();
    }
    ofFbo framebuffer;
};

// What a run finds when it starts.
struct StartingState {
    ofStyle style;
    ofColor background;
    bool blending = true;
    bool drawingToWindow = false;
    std::vector<unsigned char> firstFrame;
};

class StateReader : public ofBaseApp {
public:
    explicit StateReader(StartingState& seen) : seen(seen) {}
    void setup() override {
        seen.style = ofGetStyle();
        seen.background = ofGetBackground();
        seen.blending = glIsEnabled(GL_BLEND);
        seen.drawingToWindow =
            kitDetail::getCurrentTarget().framebuffer == kitDetail::getWindowTarget().framebuffer;
        ofPopStyle();  // must find nothing saved
    }
    StartingState& seen;
};

TEST_F(AppRunnerTest, EveryRunStartsFromTheSameStateWhateverTheRunBeforeLeftBehind) {
    window().setFrameCount(1);
    ofRunApp(new LeavesStateBehind);
    StartingState seen;
    window().setAfterDisplay([&](int) { window().readPixels(seen.firstFrame); });
    ofRunApp(new StateReader(seen));

    const ofStyle fresh;
    EXPECT_EQ(seen.style.color, fresh.color);
    EXPECT_EQ(seen.style.fill, fresh.fill);
    EXPECT_EQ(seen.style.blendingMode, fresh.blendingMode);
    EXPECT_EQ(ofGetStyle().color, fresh.color) << "a saved style was restored";
    EXPECT_EQ(seen.background, ofColor(200, 200, 200, 255));
    EXPECT_FALSE(seen.blending);
    EXPECT_TRUE(seen.drawingToWindow);
    // Cleared to the starting background before the first draw.
    ASSERT_FALSE(seen.firstFrame.empty());
    EXPECT_EQ(std::vector<int>(seen.firstFrame.begin(), seen.firstFrame.begin() + 4),
              (std::vector<int>{200, 200, 200, 255}));
}

// A kit clock that only the loop's waits and the application's work move, so the loop's
// pacing is seen on the kit's own clock, exactly, whatever the machine does meanwhile.
class VirtualClock {
public:
    VirtualClock() {
        kitDetail::setClock([this] { return now; });
        kitDetail::setSleeper([this](double seconds) {
            waits.push_back(seconds);
            now += seconds;
        });
    }
    ~VirtualClock() {
        kitDetail::setClock({});
        kitDetail::setSleeper({});
    }
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    double now = 500;
    std::vector<double> waits;
};

// Asks for a frame rate in setup() (when it is not 0) and takes 10 ms of work per update.
class PacedApp : public ofBaseApp {
public:
    PacedApp(int framesPerSecond, VirtualClock& clock, std::vector<float>& updateTimes)
        : framesPerSecond(framesPerSecond), clock(clock), updateTimes(updateTimes) {}
    void setup() override {
        if (framesPerSecond) ofSetFrameRate(framesPerSecond);
    }
    void update() override {
        updateTimes.push_back(ofGetElapsedTimef());
        clock.now += 0.01;
    }
    int framesPerSecond;
    VirtualClock& clock;
    std::vector<float>& updateTimes;
};

TEST_F(AppRunnerTest, ASetFrameRateStartsEachFrameAPeriodAfterThePreviousOne) {
    VirtualClock clock;
    std::vector<float> updateTimes;
    window().setFrameCount(4);
    ofRunApp(new PacedApp(25, clock, updateTimes));
    // The start-up update, then frame 0 right after it, then one frame every 40 ms; the
    // elapsed time is a float of a few hundredths of a second: within a microsecond.
    const std::vector<float> expected = {0.f, 0.01f, 0.05f, 0.09f, 0.13f};
    ASSERT_EQ(updateTimes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(updateTimes[i], expected[i], 1e-6) << "update " << i;
    }
    ASSERT_EQ(clock.waits.size(), 3u);
    for (const double wait : clock.waits) EXPECT_NEAR(wait, 0.03, 1e-9);
}

TEST_F(AppRunnerTest, WithoutAFrameRateTheLoopNeverWaitsAndARunEndsWithoutOne) {
    VirtualClock first;
    std::vector<float> paced, unpaced;
    window().setFrameCount(2);
    ofRunApp(new PacedApp(30, first, paced));
    VirtualClock second;
    window().setFrameCount(3);
    ofRunApp(new PacedApp(0, second, unpaced));
    EXPECT_TRUE(second.waits.empty());
    ASSERT_EQ(unpaced.size(), 4u);
    EXPECT_NEAR(unpaced[3], 0.03f, 1e-6);
}

}  // namespace
