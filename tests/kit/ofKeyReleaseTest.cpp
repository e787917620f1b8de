#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "ofMain.h"

namespace {

// freeglut's codes for the modifier keys, as the GLUT window hands them on.
constexpr int kShiftKey = OF_KEY_SPECIAL_OFFSET + 0x70;
constexpr int kCtrlKey = OF_KEY_SPECIAL_OFFSET + 0x72;
constexpr int kCtrlA = 1;

struct KeyEvent {
    bool press;
    int key;
};
KeyEvent press(int key) {
    return {true, key};
}
KeyEvent release(int key) {
    return {false, key};
}

struct ReleaseCase {
    const char* label;
    std::vector<KeyEvent> events;  // one per frame, from frame 1
    // What update() sees after each event.
    std::vector<std::string> held;
    // The codes keyReleased is given, one per release.
    std::vector<int> released;
};

std::ostream& operator<<(std::ostream& out, const ReleaseCase& c) {
    return out << c.label;
}

// Which keys update() finds held, frame by frame, and what keyReleased hears.
class KeyWatcher : public ofBaseApp {
public:
    KeyWatcher(std::vector<std::string>& held, std::vector<int>& released)
        : held(held), released(released) {}
    void update() override {
        std::string keys = ofGetKeyPressed(-1) ? "any" : "none";
        for (const int key : {int('a'), int('b'), int('A'), int('1'), int('!'), kCtrlA}) {
            if (ofGetKeyPressed(key)) keys += " " + std::to_string(key);
        }
        held.push_back(keys);
    }
    void keyReleased(int key) override { released.push_back(key); }
    std::vector<std::string>& held;
    std::vector<int>& released;
};

class KeyRelease : public testing::TestWithParam<ReleaseCase> {
protected:
    void SetUp() override {
        resetKitState();
        headlessWindow().clearRunSettings();
        ofSetupOpenGL(&headlessWindow(), 640, 480, 0);
    }
    void TearDown() override {
        headlessWindow().clearRunSettings();
        resetKitState();
    }
};

TEST_P(KeyRelease, ReleasesTheKeyThatWasPressedWhateverTheModifiersDid) {
    const ReleaseCase& c = GetParam();
    ofAppHeadlessWindow& window = headlessWindow();
    int frame = 1;
    for (const KeyEvent& event : c.events) {
        if (event.press) {
            window.addKeyPress(frame++, event.key);
        } else {
            window.addKeyRelease(frame++, event.key);
        }
    }
    window.setFrameCount(frame);
    std::vector<std::string> held;
    std::vector<int> released;
    ofRunApp(new KeyWatcher(held, released));
    // The start-up update and frame 0 come before the first event.
    ASSERT_EQ(held.size(), c.events.size() + 2);
    EXPECT_EQ(std::vector<std::string>(held.begin() + 2, held.end()), c.held);
    EXPECT_EQ(released, c.released);
    EXPECT_FALSE(ofGetKeyPressed(-1));
}

const std::string a = std::to_string('a'), b = std::to_string('b'), one = std::to_string('1');

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyRelease,
    testing::Values(ReleaseCase{"ShiftPressedWhileALetterIsHeld",
                                {press('a'), press(kShiftKey), release('A'), release(kShiftKey)},
                                {"any " + a, "any " + a, "any", "none"},
                                {'a', kShiftKey}},
                    ReleaseCase{"CtrlPressedWhileALetterIsHeld",
                                {press('a'), press(kCtrlKey), release(kCtrlA), release(kCtrlKey)},
                                {"any " + a, "any " + a, "any", "none"},
                                {'a', kCtrlKey}},
                    ReleaseCase{"CtrlReleasedBeforeTheLetterPressedWithIt",
                                {press(kCtrlKey), press(kCtrlA), release(kCtrlKey), release('a')},
                                {"any", "any 1", "any 1", "none"},
                                {kCtrlKey, kCtrlA}},
                    // Shift turns '1' into '!' on most layouts, which no rule
                    // of ASCII says.
                    ReleaseCase{"ShiftPressedWhileADigitIsHeld",
                                {press('1'), press(kShiftKey), release('!'), release(kShiftKey)},
                                {"any " + one, "any " + one, "any", "none"},
                                {'1', kShiftKey}},
                    // With two letters held the release finds its own letter,
                    // not the other.
                    ReleaseCase{"TwoLettersHeldAndShiftPressed",
                                {press('a'), press('b'), press(kShiftKey), release('B'),
                                 release(kShiftKey), release('A')},
                                {"any " + a, "any " + a + " " + b, "any " + a + " " + b, "any " + a,
                                 "any " + a, "none"},
                                {'b', kShiftKey, 'a'}},
                    // Nothing held matches and nothing else is held: the
                    // release changes nothing.
                    ReleaseCase{"AReleaseWithoutAPress",
                                {release('A'), press('b'), release('b')},
                                {"none", "any " + b, "none"},
                                {'A', 'b'}}),
    [](const testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.label); });

}  // namespace
