#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "BuiltPrograms.h"
#include "ChildProgram.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "ofImageDecoder.h"

namespace {

namespace fs = std::filesystem;

// Long enough for any replay here; a replay that hangs (a FIFO opened for reading waits
// for a writer) or runs for hours is cut there and fails.
constexpr double kWaitSeconds = 60;

struct ReplayRun {
    bool ended = false;
    int status = -1;
    std::string errors;
};

ReplayRun replay(const std::string& session, const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments{"--replay", session};
    arguments.insert(arguments.end(), more.begin(), more.end());
    ChildProgram render(builtProgram("waterRender"), {}, arguments);
    ReplayRun run;
    run.ended = render.waitForEnd(kWaitSeconds);
    if (run.ended && WIFEXITED(render.waitStatus())) run.status = WEXITSTATUS(render.waitStatus());
    run.errors = render.standardError();
    return run;
}

// A whole session of the demo with the given update lines.
std::string sessionWith(const std::string& picture, const std::string& updates, int count) {
    return "kelvra-session 2\nsetting picture " + picture +
           "\nsetting size 400x300\nsetting fit none\nsetting fullscreen no\nupdates\n" + updates +
           "end " + std::to_string(count) + "\n";
}

struct FaultCase {
    const char* name;
    // Makes the session at the path; the folder holds the test's picture.picture.png.
    std::function<void(const std::string& path, const std::string& picture)> make;
    const char* says;
};

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const FaultCase kFaults[] = {
    {"Fifo", [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0600); },
     "it is a FIFO, not a session file"},
    {"DevZero",
     [](const std::string& path, const std::string&) { fs::create_symlink("/dev/zero", path); },
     "it is a character device, not a session file"},
    {"Folder", [](const std::string& path, const std::string&) { fs::create_directory(path); },
     "it is a directory, not a session file"},
    {"SymlinkLoop",
     [](const std::string& path, const std::string&) {
         fs::create_symlink(path + ".other", path);
         fs::create_symlink(path, path + ".other");
     },
     "Too many levels of symbolic links"},
    {"OneEndlessLine",
     [](const std::string& path, const std::string&) {
         write(path, "kelvra-session 2\n" + std::string(200000, 'a'));
     },
     ":2: a line longer than 65536 bytes"},
    {"WindowsLineEnds",
     [](const std::string& path, const std::string& picture) {
         write(path, "kelvra-session 1\r\nsetting picture " + picture + "\r\n");
     },
     ":1: the line ends in a carriage return (CR LF line ends"},
    {"EndLineWithMore",
     [](const std::string& path, const std::string& picture) {
         write(path, "kelvra-session 2\nsetting picture " + picture +
                         "\nupdates\n0 0 0,0 400x300 -\n1 10 0,0 400x300 -\nend 2 x\n");
     },
     ":6: expected \"end <n>\", the number of updates"},
    {"HugeWindow",
     [](const std::string& path, const std::string& picture) {
         write(path, sessionWith(picture, "0 0 0,0 400x300 -\n1 10 0,0 100000x100000 -\n", 2));
     },
     ":8: window 100000x100000: sides go from 1 to 16384"},
    {"LastFrameOfAnInt",
     [](const std::string& path, const std::string& picture) {
         write(path, sessionWith(picture, "0 0 0,0 400x300 -\n2147483647 10 0,0 400x300 -\n", 2));
     },
     ":8: frame 2147483647 after frame 0: more than 1000 frames without an update"},
    {"HundredMillionFrames",
     [](const std::string& path, const std::string& picture) {
         write(path, sessionWith(picture, "0 0 0,0 400x300 -\n100000000 10 0,0 400x300 -\n", 2));
     },
     ":8: frame 100000000 after frame 0: more than 1000"},
    {"ManyUnknownSettings",
     [](const std::string& path, const std::string&) {
         std::string text = "kelvra-session 1\n";
         for (int i = 0; i < 200000; ++i) text += "setting name" + std::to_string(i) + " 1\n";
         // The damaged line after them would be the one named, were they all read first.
         write(path, text + "updates\nnot an update\nend 0\n");
     },
     ":2: unknown setting \"name0\""},
};

class SessionReplayFault : public testing::TestWithParam<FaultCase> {
protected:
    const TemporaryDataFolder data{"session-fault"};
    const std::string picture =
        data.write("picture.png", testPictures::makePng(testPictures::PngLayout::Rgb, 64, 48).file);
};

// Refused before any output is made, with status 2 and a line that says what is wrong.
TEST_P(SessionReplayFault, IsRefusedSayingWhy) {
    const std::string session = data.path() + "bad.session";
    GetParam().make(session, picture);
    const ReplayRun run = replay(session, {"--out", data.path() + "out.png"});
    ASSERT_TRUE(run.ended) << "the replay did not end";
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_NE(run.errors.find("waterRender: --replay: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(GetParam().says), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    for (const auto& entry : fs::directory_iterator(data.path())) {
        EXPECT_NE(entry.path().filename().string().rfind(".out.png", 0), 0u)
            << "a temporary was left: " << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionReplayFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

ofDecodedImage decodeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    ofDecodedImage image;
    std::string reason;
    EXPECT_TRUE(ofDecodeImage(bytes.data(), bytes.size(), "", {}, image, reason)) << reason;
    return image;
}

// The window narrows from 400 x 300 to 200 x 300 halfway. The GIF keeps the first frame's
// size, and a narrow frame, which fits its height at scale 1, stands in its middle
// between black bars: the GIF's last frame is the window's last frame (from --frames-dir)
// at columns 100 to 299. The GIF holds each pixel as the nearest of its palette's colours
// (steps of at most 51 a channel), so a pixel may be off by half a step, and on average by
// far less; a frame read with the wrong width or stride is off by far more.
TEST(SessionReplayResize, TheGifKeepsTheFirstSizeAndLetterboxesTheFramesAfterAResize) {
    const TemporaryDataFolder data{"session-resize"};
    const std::string picture = data.write(
        "picture.png", testPictures::makePng(testPictures::PngLayout::Rgb, 320, 300).file);
    std::string updates = "0 0 0,0 400x300 -\n";
    for (int frame = 0; frame <= 8; ++frame) {
        updates += std::to_string(frame) + " " + std::to_string(frame * 16667) + " 150,100 " +
                   (frame < 4 ? "400x300" : "200x300") + " -\n";
    }
    write(data.path() + "resized.session", sessionWith(picture, updates, 10));
    fs::create_directories(data.path() + "frames");
    const ReplayRun run = replay(
        data.path() + "resized.session",
        {"--gif", data.path() + "run.gif", "--frames-dir", data.path() + "frames", "--every", "1"});
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.status, 0) << run.errors;

    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(
        DGifOpenFileName((data.path() + "run.gif").c_str(), &error));
    ASSERT_TRUE(gif);
    ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK);
    ASSERT_EQ(gif->SWidth, 400);
    ASSERT_EQ(gif->SHeight, 300);
    ASSERT_EQ(gif->ImageCount, 9);
    const SavedImage& last = gif->SavedImages[8];
    const ColorMapObject* colours =
        last.ImageDesc.ColorMap ? last.ImageDesc.ColorMap : gif->SColorMap;
    const ofDecodedImage window = decodeFile(data.path() + "frames/frame-00008.png");
    ASSERT_EQ(window.width, 200);
    ASSERT_EQ(window.height, 300);
    int worstBar = 0;
    long long offInTheMiddle = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const GifColorType& shown = colours->Colors[last.RasterBits[y * 400 + x]];
            const int channels[3] = {shown.Red, shown.Green, shown.Blue};
            for (int c = 0; c < 3; ++c) {
                if (x < 100 || x >= 300) {
                    worstBar = std::max(worstBar, channels[c]);
                } else {
                    offInTheMiddle +=
                        std::abs(channels[c] - window.rgba[(y * 200 + x - 100) * 4 + c]);
                }
            }
        }
    }
    EXPECT_LE(worstBar, 26);
    EXPECT_LE(offInTheMiddle / (200 * 300 * 3), 13);
}

}  // namespace
