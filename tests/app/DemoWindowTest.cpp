#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "DemoInWindow.h"
#include "DemoRun.h"

namespace {

class DemoWindowTest : public DemoInWindow {
protected:
    void SetUp() override {
        DemoInWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The first frames of a fresh window are the slowest; let the loop get going.
        pause(0.5);
    }

    Screenshot screenshot() const { return server->screenshot(window); }

    void xdotool(const std::string& command) { EXPECT_TRUE(server->xdotool(command)) << command; }

    void movePointer(int x, int y) {
        xdotool("mousemove --window " + windowId() + " " + std::to_string(x) + " " +
                std::to_string(y));
    }
};

bool samePixel(const Screenshot& a, const Screenshot& b, int x, int y) {
    const unsigned char *p = a.at(x, y), *q = b.at(x, y);
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

struct Box {
    int left, top, right, bottom;
};

int changedPixels(const Screenshot& before, const Screenshot& after, Box box) {
    int changed = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) changed += !samePixel(before, after, x, y);
    }
    return changed;
}

TEST_F(DemoWindowTest, TheWindowIs640x480AndItsTitleIsTheFrameRate) {
    const Screenshot shot = screenshot();
    EXPECT_EQ(shot.width, kDemoWidth);
    EXPECT_EQ(shot.height, kDemoHeight);
    const std::string title = server->title(window);
    char* end = nullptr;
    const double rate = std::strtod(title.c_str(), &end);
    EXPECT_EQ(end, title.c_str() + title.size()) << title;
    EXPECT_GT(rate, 0) << title;
}

TEST_F(DemoWindowTest, RipplesAppearWhereThePointerWentAndNowhereElse) {
    const Screenshot before = screenshot();
    for (int x = 380; x <= 460; x += 20) {
        movePointer(x, 300);
        pause(0.06);
    }
    pause(0.3);
    const Screenshot after = screenshot();
    ASSERT_EQ(before.width, kDemoWidth);
    ASSERT_EQ(after.width, kDemoWidth);

    // Around the path the picture is bent; a corner far from both the path and the ripple
    // the brush starts at the origin with has not been reached in the test's second or two.
    const Box alongThePath{370, 285, 470, 315};
    const Box farAway{20, 330, 220, 470};
    EXPECT_GT(changedPixels(before, after, alongThePath), 500);
    EXPECT_EQ(changedPixels(before, after, farAway), 0);
}

TEST_F(DemoWindowTest, AHeldKeyShowsTheBounceMapAndItsHelpText) {
    const Screenshot picture = screenshot();
    xdotool("keydown --window " + windowId() + " b");
    pause(0.4);
    const Screenshot bounceMap = screenshot();
    xdotool("keyup --window " + windowId() + " b");
    pause(0.4);
    const Screenshot pictureAgain = screenshot();
    ASSERT_EQ(bounceMap.width, kDemoWidth);

    EXPECT_TRUE(looksLikeTheBounceMap(bounceMap));

    const auto [bounceWhite, bounceTotal] = whiteTextPixels(bounceMap, kBounceMapHelpText);
    EXPECT_EQ(bounceWhite, bounceTotal);
    for (const Screenshot* shot : {&picture, &pictureAgain}) {
        const auto [white, total] = whiteTextPixels(*shot, kPictureHelpText);
        EXPECT_EQ(white, total);
        // Over the picture the longer text's glyphs beyond the shorter one are not all white.
        const auto [longWhite, longTotal] = whiteTextPixels(*shot, kBounceMapHelpText);
        EXPECT_LT(longWhite, longTotal);
    }
}

// A key is released as the key that was pressed, whatever the modifiers did meanwhile:
// pressed as 'a', it comes back as 'A' once Shift is down, or as Ctrl-A's code with Ctrl.
// The keys go through the server's own keyboard (XTEST, to the focused window), so the
// server applies the modifiers as it does when a person types.
TEST_F(DemoWindowTest, ThePictureComesBackOnceEveryKeyIsUpWhateverTheModifiersDid) {
    xdotool("windowfocus --sync " + windowId());
    for (const std::string modifier : {"shift", "ctrl"}) {
        xdotool("keydown a");
        xdotool("keydown " + modifier);
        xdotool("keyup a");
        xdotool("keyup " + modifier);
        pause(0.4);
        const Screenshot shot = screenshot();
        ASSERT_EQ(shot.width, kDemoWidth);
        const auto [white, total] = whiteTextPixels(shot, kPictureHelpText);
        EXPECT_EQ(white, total) << "a, then " << modifier;
        const auto [longWhite, longTotal] = whiteTextPixels(shot, kBounceMapHelpText);
        EXPECT_LT(longWhite, longTotal) << "a, then " << modifier;
    }
}

// Tab, the digits and the shifted digits hide the text or recall and save presets only with
// the options that ask for it; without them they are keys like any other.
TEST_F(DemoWindowTest, TheStageKeysShowTheBounceMapWithoutTheOptionsThatClaimThem) {
    for (const std::string key : {"Tab", "3", "shift+3"}) {
        xdotool("keydown --window " + windowId() + " " + key);
        pause(0.4);
        const Screenshot held = screenshot();
        xdotool("keyup --window " + windowId() + " " + key);
        EXPECT_TRUE(looksLikeTheBounceMap(held)) << key;
        const auto [white, total] = whiteTextPixels(held, kBounceMapHelpText);
        EXPECT_EQ(white, total) << key;
        EXPECT_TRUE(server->waitForScreenshot(
            window, [](const Screenshot& shot) { return !looksLikeTheBounceMap(shot); }, 10))
            << "the picture did not come back after " << key;
    }
}

TEST_F(DemoWindowTest, EscapeEndsTheProgramWithStatus0) {
    // The demo may end, and its window go, between the key's press and its release, and
    // xdotool then reports the release as failed: the exit status is what counts.
    server->xdotool("key --window " + windowId() + " Escape");
    expectEndWithStatus(0);
}

TEST_F(DemoWindowTest, ClosingTheWindowEndsTheProgramWithoutACrash) {
    server->requestClose(window);
    expectEndWithStatus(0);
}

}  // namespace
