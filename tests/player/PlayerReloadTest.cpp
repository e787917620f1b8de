#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoRun.h"
#include "KelvraProgramReader.h"
#include "MessageOverlay.h"
#include "PlayerTestSupport.h"

namespace {

// Each step happens after one frame is displayed; the frame after it shows its outcome,
// since inotify queues an event before the write or rename that caused it returns.
class PlayerReloadTest : public PlayerRunTest {
protected:
    struct Step {
        std::function<void()> change;
        // What the next frame must show: a solid colour, and whether the overlay is up.
        int red, green, blue;
        bool overlay;
    };

    void runSteps(const std::vector<Step>& steps) {
        const std::string program = folder.write("live.frag", solidProgram(1, 0, 0));
        const int frames = static_cast<int>(steps.size()) + 1;
        run({program}, PlayerApp::Mode::Live, frames, [&](int frame, PlayerApp& app) {
            const std::vector<unsigned char> pixels = readWindow();
            if (frame == 0) {
                EXPECT_EQ(pixelsNotOfColour(pixels, kDemoWidth, 255, 0, 0), 0);
            } else {
                checkStep(steps[frame - 1], app, pixels, frame);
            }
            if (frame < frames - 1) steps[frame].change();
        });
    }

    void checkStep(const Step& step, PlayerApp& app, const std::vector<unsigned char>& pixels,
                   int frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(app.getOverlay().isShowing(), step.overlay);
        const auto underPanel = [&](int, int y) {
            return step.overlay &&
                   y < MessageOverlay::textY(static_cast<int>(app.getOverlay().getLines().size()));
        };
        // Everything but the panel shows the program that runs.
        EXPECT_EQ(pixelsNotOfColour(pixels, kDemoWidth, step.red * 255, step.green * 255,
                                    step.blue * 255, underPanel),
                  0);
        if (step.overlay) expectFirstLineOnScreen(app, pixels);
    }

    // The glyphs of the overlay's first line are all drawn in the overlay's colour.
    void expectFirstLineOnScreen(PlayerApp& app, const std::vector<unsigned char>& pixels) {
        const std::string& line = app.getOverlay().getLines().front();
        const std::vector<bool> covered =
            textCoverage(line, MessageOverlay::textX(), MessageOverlay::textY(0));
        int glyphPixels = 0, inColour = 0;
        for (size_t i = 0; i < covered.size(); ++i) {
            if (!covered[i]) continue;
            ++glyphPixels;
            const unsigned char* p = &pixels[i * 4];
            inColour += p[0] == MessageOverlay::kTextRed && p[1] == MessageOverlay::kTextGreen &&
                        p[2] == MessageOverlay::kTextBlue;
        }
        EXPECT_GT(glyphPixels, 100);
        EXPECT_EQ(inColour, glyphPixels) << line;
    }
};

TEST_F(PlayerReloadTest, EverySaveShowsAndABrokenOneKeepsTheOldProgramWithItsErrorsOnScreen) {
    runSteps({
        {[&] { folder.write("live.frag", solidProgram(0, 1, 0)); }, 0, 1, 0, false},
        {[&] {
             folder.write("live.frag", "void main() {\n  gl_FragColor = vec4(1.0);\n  oops;\n}\n");
         },
         0, 1, 0, true},
        {[&] { folder.write("live.frag", solidProgram(0, 0, 1)); }, 0, 0, 1, false},
        // Compiles, but a program without main does not link.
        {[&] { folder.write("live.frag", "void notMain() {}\n"); }, 0, 0, 1, true},
        {[&] { folder.saveByRename("live.frag", solidProgram(1, 1, 0)); }, 1, 1, 0, false},
        {[&] { folder.remove("live.frag"); }, 1, 1, 0, true},
        {[&] { folder.write("live.frag", solidProgram(0, 1, 1)); }, 0, 1, 1, false},
        {[&] { folder.write("other.frag", solidProgram(1, 1, 1)); }, 0, 1, 1, false},
    });
}

TEST_F(PlayerReloadTest, TheOverlayNamesTheFileAndTheLineOfEachError) {
    const std::string program = folder.write("named.frag", solidProgram(1, 0, 0));
    run({program}, PlayerApp::Mode::Live, 2, [&](int frame, PlayerApp& app) {
        if (frame == 0) {
            folder.write("named.frag", "void main() {\n  gl_FragColor = vec4(1.0);\n  oops;\n}\n");
            return;
        }
        const std::vector<std::string>& lines = app.getOverlay().getLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "named.frag: does not build; the previous program keeps running");
        EXPECT_EQ(lines[1].rfind("named.frag:3: error:", 0), 0u) << lines[1];
        EXPECT_NE(lines[1].find("oops"), std::string::npos) << lines[1];
    });
}

// The framework's own programs are read with a line map of their own lines.
TEST(FrameworkLineMapTest, CompilerLinesBecomeFileLineAndMessage) {
    KelvraProgramSource source;
    std::string error;
    ASSERT_TRUE(kelvraReadProgram("/some/where/a.frag", std::string(12, '\n'), source, error));
    ASSERT_EQ(source.format, KelvraProgramFormat::Framework);
    const struct {
        const char* log;
        const char* described;
    } cases[] = {
        {"0:12(5): error: `x' undeclared", "a.frag:12: error: `x' undeclared"},
        {"ERROR: 0:7: 'y' : undeclared identifier", "a.frag:7: 'y' : undeclared identifier"},
        {"something else", "something else"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kelvraDescribeCompilerLine(c.log, source.lineMaps.at(0), "a.frag"), c.described);
    }
}

// A save whose header holds a value of the wrong type threw, and a size nested 50 000 deep
// overflowed the stack, ending the player; now the old program runs on under the reader's
// line.
TEST_F(PlayerReloadTest, ASaveTheReaderRefusesKeepsTheOldProgramUnderItsLine) {
    const std::string program = folder.write(
        "live.fs", "/*{}*/\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    const std::string deep = std::string(50000, '(') + "1" + std::string(50000, ')');
    const std::vector<std::pair<std::string, std::string>> saves = {
        {"/*{\"INPUTS\": [{\"NAME\": 1, \"TYPE\": \"float\"}]}*/\nvoid main() {}\n",
         "live.fs: INPUTS[0].NAME must be a string"},
        {"/*{\"PASSES\": [{\"WIDTH\": \"" + deep + "\"}]}*/\nvoid main() {}\n",
         "live.fs: PASSES[0].WIDTH must be nested at most 64 deep"},
    };
    run({program}, PlayerApp::Mode::Live, 3, [&](int frame, PlayerApp& app) {
        const std::vector<unsigned char> pixels = readWindow();
        if (frame > 0) {
            const std::vector<std::string>& lines = app.getOverlay().getLines();
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0], "live.fs: does not build; the previous program keeps running");
            EXPECT_EQ(lines[1], saves[static_cast<size_t>(frame - 1)].second);
            const auto underOverlay = [&](int, int y) {
                return y < MessageOverlay::textY(static_cast<int>(lines.size()));
            };
            EXPECT_EQ(pixelsNotOfColour(pixels, kDemoWidth, 255, 0, 0, underOverlay), 0);
        }
        if (frame < 2) folder.write("live.fs", saves[static_cast<size_t>(frame)].first);
    });
}

}  // namespace
