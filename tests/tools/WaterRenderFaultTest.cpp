#include <gif_lib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BuiltPrograms.h"
#include "ChildProgram.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "ofImageDecoder.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string waterRender() {
    return builtProgram("waterRender");
}

struct RenderRun {
    int status = -1;
    std::string standardError;
};

// A run through the shell, so that a test can set limits first (`ulimit`, `trap`). A
// fault that makes the program run on for ever is cut by `timeout` (status 124), which
// only a broken build ever reaches.
RenderRun runWaterRender(const std::string& folder, const std::string& arguments,
                         const std::string& shellFirst = "") {
    const std::string errors = folder + "stderr.txt";
    const std::string command =
        shellFirst + " timeout 120 " + waterRender() + " " + arguments + " 2> " + errors;
    RenderRun run;
    const int status = std::system(("sh -c '" + command + "'").c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errors);
    run.standardError.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(errors.c_str());
    return run;
}

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ofDecodedImage decodeFile(const std::string& path) {
    const Bytes bytes = fileBytes(path);
    ofDecodedImage image;
    std::string reason;
    EXPECT_TRUE(ofDecodeImage(bytes.data(), bytes.size(), "", {}, image, reason))
        << path << ": " << reason;
    return image;
}

// ---- A picture that does not load ----------------------------------------------------

Bytes bmpFile() {
    Bytes bmp(70, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    return bmp;
}

// A JPEG whose frame header says 12 bits per sample.
Bytes twelveBitJpeg() {
    Bytes jpeg = testPictures::makeJpeg(testPictures::JpegLayout::Rgb444, 16, 16).file;
    for (size_t i = 0; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 4] = 12;
            break;
        }
    }
    return jpeg;
}

Bytes pngBeyondTheSizeLimit() {
    return testPictures::withPngSize(testPictures::makePng(testPictures::PngLayout::Rgb, 8, 8).file,
                                     40000, 40000);
}

struct PictureCase {
    const char* name;
    Bytes (*make)();
};

void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name;
}

class WaterRenderWithoutItsPicture : public testing::TestWithParam<PictureCase> {};

// The window would be black: the recording fails, with the kit's error line, and writes
// nothing, unless asked to record the black window anyway.
TEST_P(WaterRenderWithoutItsPicture, FailsAndWritesNothingUnlessAskedToRecordAnyway) {
    TemporaryDataFolder folder("render-picture");
    folder.write("fondo.jpg", GetParam().make());
    const std::string out = folder.path() + "out.png";
    const std::string common = "--data " + folder.path() + " --frames 3 --out " + out;

    const RenderRun refused = runWaterRender(folder.path(), common);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.standardError.find("Couldn't load image from fondo.jpg"), std::string::npos)
        << refused.standardError;
    EXPECT_NE(refused.standardError.find("--allow-missing-picture"), std::string::npos);
    EXPECT_FALSE(exists(out));

    const RenderRun anyway = runWaterRender(folder.path(), common + " --allow-missing-picture");
    EXPECT_EQ(anyway.status, 0) << anyway.standardError;
    EXPECT_EQ(decodeFile(out).width, 640);
}

INSTANTIATE_TEST_SUITE_P(Pictures, WaterRenderWithoutItsPicture,
                         testing::Values(PictureCase{"BmpNamedJpg", bmpFile},
                                         PictureCase{"TwelveBitJpeg", twelveBitJpeg},
                                         PictureCase{"BeyondTheSizeLimit", pngBeyondTheSizeLimit}),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Outputs that cannot be written ------------------------------------------------

struct OutputCase {
    const char* name;
    const char* option;
    const char* fileName;
};

void PrintTo(const OutputCase& c, std::ostream* out) {
    *out << c.name;
}

class WaterRenderOutput : public testing::TestWithParam<OutputCase> {};

// A write that fails half-way (at the file-size limit here, as on a full disk) leaves
// the file that was there as it was, and no temporary beside it.
TEST_P(WaterRenderOutput, AFailedWriteKeepsTheFileThatWasThere) {
    TemporaryDataFolder folder("render-output");
    const std::string target = folder.write(GetParam().fileName, {'o', 'l', 'd'});
    const RenderRun run =
        runWaterRender(folder.path(), std::string("--frames 2 ") + GetParam().option + " " + target,
                       "trap \"\" XFSZ; ulimit -f 40;");
    EXPECT_EQ(run.status, 1) << run.standardError;
    EXPECT_NE(run.standardError.find("cannot write"), std::string::npos) << run.standardError;
    EXPECT_EQ(fileBytes(target), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{GetParam().fileName});
}

// Checked before the first frame: a run of the largest length ends at once.
TEST_P(WaterRenderOutput, AnUnwritablePathFailsBeforeTheRun) {
    TemporaryDataFolder folder("render-output");
    const RenderRun run =
        runWaterRender(folder.path(), std::string("--frames 2147483647 ") + GetParam().option +
                                          " /nonexistent-folder/" + GetParam().fileName);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.standardError.find("cannot write /nonexistent-folder/"), std::string::npos)
        << run.standardError;
    EXPECT_EQ(run.standardError.find("frame"), std::string::npos) << run.standardError;
}

INSTANTIATE_TEST_SUITE_P(Options, WaterRenderOutput,
                         testing::Values(OutputCase{"Png", "--out", "window.png"},
                                         OutputCase{"Gif", "--gif", "run.gif"},
                                         OutputCase{"BounceMap", "--bounce", "bounce.pfm"}),
                         [](const testing::TestParamInfo<OutputCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(WaterRenderOutputs, AFramesFolderThatCannotBeWrittenFailsBeforeTheRun) {
    TemporaryDataFolder folder("render-output");
    const RenderRun run = runWaterRender(
        folder.path(), "--frames 2147483647 --every 1 --frames-dir /nonexistent-folder");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.standardError.find("cannot write into /nonexistent-folder"), std::string::npos)
        << run.standardError;
}

// libpng removes a file it could not finish; given a device node, that removed the
// device (/dev/full, as root). A target that is not a regular file is refused instead.
TEST(WaterRenderOutputs, ADeviceOrAFolderAsTargetIsRefusedAndStays) {
    TemporaryDataFolder folder("render-output");
    const std::string device = folder.path() + "full";
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "making a device node needs root";
    }
    for (const std::string& target : {device, folder.path()}) {
        struct stat before {};
        ASSERT_EQ(stat(target.c_str(), &before), 0);
        const RenderRun run = runWaterRender(folder.path(), "--frames 2 --out " + target);
        EXPECT_EQ(run.status, 1) << target;
        EXPECT_NE(run.standardError.find("cannot write " + target), std::string::npos)
            << run.standardError;
        struct stat after {};
        ASSERT_EQ(stat(target.c_str(), &after), 0) << target << " was removed";
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

TEST(WaterRenderOutputs, AJpegNameGetsAJpegOfTheLastFrame) {
    TemporaryDataFolder folder("render-output");
    const RenderRun run =
        runWaterRender(folder.path(), "--frames 2 --pointer 300,200@1 --out " + folder.path() +
                                          "last.jpg --every 1 " + "--frames-dir " + folder.path());
    ASSERT_EQ(run.status, 0) << run.standardError;
    const Bytes jpeg = fileBytes(folder.path() + "last.jpg");
    ASSERT_GE(jpeg.size(), 3u);
    EXPECT_EQ(Bytes(jpeg.begin(), jpeg.begin() + 3), (Bytes{0xFF, 0xD8, 0xFF}));
    const ofDecodedImage decoded = decodeFile(folder.path() + "last.jpg");
    const ofDecodedImage exact = decodeFile(folder.path() + "frame-00001.png");
    ASSERT_EQ(decoded.rgba.size(), exact.rgba.size());
    // Quality 95 quantises most coefficients with steps of 1 to 5 levels, so pixels
    // differ from the exact frame by about a level on average; a wrong or shifted frame
    // differs by tens.
    double total = 0;
    for (size_t i = 0; i < exact.rgba.size(); ++i)
        total += std::abs(decoded.rgba[i] - exact.rgba[i]);
    EXPECT_LT(total / exact.rgba.size(), 2.0);
}

// ---- GIF scales ----------------------------------------------------------------------

TEST(WaterRenderGif, AScaleLargerThanTheWindowIsRefused) {
    TemporaryDataFolder folder("render-gif");
    const std::string gif = folder.path() + "run.gif";
    const RenderRun run = runWaterRender(folder.path(), "--frames 2 --gif-scale 700 --gif " + gif);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.standardError.find("--gif-scale 700 is larger than the window (640x480)"),
              std::string::npos)
        << run.standardError;
    EXPECT_FALSE(exists(gif));
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// 640 x 480 shrunk 7 times: 91 x 68 GIF pixels, each the mean of a 7 x 7 block of the
// window (the 3 columns and 4 rows beyond the last whole block left out), reduced to the
// frame's palette. Even a fixed 6 x 7 x 6 colour cube (levels 51 and 42.5 apart) keeps a
// GIF pixel within half a level (25.5) of its block's mean, plus one for the mean's
// rounding; a palette made for the frame, dithered, stays within that too. A block taken
// from the wrong rows or columns is off by far more somewhere.
TEST(WaterRenderGif, AScaleThatDoesNotDivideTheWindowAveragesWholeBlocks) {
    TemporaryDataFolder folder("render-gif");
    const RenderRun run =
        runWaterRender(folder.path(),
                       "--frames 3 --pointer \"100,100@1;500,400@2\" --gif-scale 7 "
                       "--gif " +
                           folder.path() + "run.gif --out " + folder.path() + "last.png");
    ASSERT_EQ(run.status, 0) << run.standardError;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(
        DGifOpenFileName((folder.path() + "run.gif").c_str(), &error));
    ASSERT_TRUE(gif);
    ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK);
    ASSERT_EQ(gif->SWidth, 91);
    ASSERT_EQ(gif->SHeight, 68);
    ASSERT_EQ(gif->ImageCount, 3);
    const SavedImage& lastFrame = gif->SavedImages[2];
    const ofDecodedImage window = decodeFile(folder.path() + "last.png");
    // A frame's own palette, where it has one, stands in for the screen's.
    const ColorMapObject* palette =
        lastFrame.ImageDesc.ColorMap != nullptr ? lastFrame.ImageDesc.ColorMap : gif->SColorMap;
    ASSERT_NE(palette, nullptr);
    int worst = 0;
    for (int y = 0; y < 68; ++y) {
        for (int x = 0; x < 91; ++x) {
            const GifColorType& shown = palette->Colors[lastFrame.RasterBits[y * 91 + x]];
            const int gifChannels[3] = {shown.Red, shown.Green, shown.Blue};
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 7; ++dy)
                    for (int dx = 0; dx < 7; ++dx)
                        sum += window.rgba[((y * 7 + dy) * 640 + x * 7 + dx) * 4 + c];
                worst = std::max(worst, std::abs(gifChannels[c] - sum / 49));
            }
        }
    }
    EXPECT_LE(worst, 26);
}

// ---- An interrupted run of the largest length ------------------------------------------

// Started through a script so that the address-space limit applies to waterRender only:
// a pointer script expanded into every frame's events up front needs 43 GB for this run.
// AddressSanitizer reserves terabytes of address space for its shadow memory, so its
// build runs without the limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kAddressSpaceLimit = "";
#else
constexpr const char* kAddressSpaceLimit = "ulimit -v 3000000\n";
#endif

std::string writeRunScript(const std::string& folder, const std::string& arguments) {
    const std::string script = folder + "run.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                          << kAddressSpaceLimit << "exec " << waterRender() << " " << arguments
                          << "\n";
    chmod(script.c_str(), 0755);
    return script;
}

// Every signal that ends a run the usual way: a key at the terminal, kill, the terminal
// closed.
class WaterRenderInterrupted : public testing::TestWithParam<int> {};

TEST_P(WaterRenderInterrupted, LeavesCompleteFramesAndNothingUnderTheAnimationsNames) {
    TemporaryDataFolder folder("render-interrupted");
    const std::string frames = folder.path() + "frames";
    mkdir(frames.c_str(), 0755);
    const std::string script = writeRunScript(
        folder.path(), "--frames 2147483647 --pointer \"100,100@1;500,300@50\" --gif " +
                           folder.path() + "run.gif --video " + folder.path() +
                           "run.mp4 --every 1 --frames-dir " + frames);
    ChildProgram child(script, {});
    const auto deadline = deadlineIn(120);
    while (!exists(frames + "/frame-00002.png") && child.running() &&
           std::chrono::steady_clock::now() < deadline) {
        pause(0.05);
    }
    ASSERT_TRUE(child.running()) << child.standardError();
    ASSERT_TRUE(exists(frames + "/frame-00002.png")) << "no frame within two minutes";
    kill(child.pid(), GetParam());
    ASSERT_TRUE(child.waitForEnd(60));
    ASSERT_TRUE(WIFEXITED(child.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(child.waitStatus()), 128 + GetParam());
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"frames", "run.sh"}));
    for (const std::string& name : namesIn(frames)) {
        ASSERT_EQ(name.rfind("frame-", 0), 0u) << name;
        EXPECT_EQ(decodeFile(frames + "/" + name).height, 480) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, WaterRenderInterrupted, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
