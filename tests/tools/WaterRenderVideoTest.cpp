#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <gif_lib.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BuiltPrograms.h"
#include "ChildProgram.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "XSession.h"
#include "ofImageDecoder.h"
#include "ofSession.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kFrames = 30;

std::string waterRender() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    const std::string self(path, length > 0 ? static_cast<size_t>(length) : 0);
    return self.substr(0, self.find_last_of('/') + 1) + "../../waterRender/bin/waterRender";
}

int run(const std::string& arguments) {
    const int status = std::system((waterRender() + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ofDecodedImage decodePicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ofDecodedImage image;
    std::string reason;
    EXPECT_TRUE(ofDecodeImage(bytes.data(), bytes.size(), "", {}, image, reason)) << reason;
    return image;
}

// A video file decoded whole: what its stream says, and its last frame's luma.
struct DecodedVideo {
    std::string codec;
    int width = 0, height = 0;
    AVRational frameRate{0, 1};
    int frames = 0;
    Bytes lastLuma;
};

// The luma plane: kept at full size by 4:2:0, which halves only the chroma both ways.
void keepLuma(const AVFrame* frame, DecodedVideo& video) {
    video.lastLuma.resize(static_cast<size_t>(frame->width) * frame->height);
    for (int y = 0; y < frame->height; ++y) {
        std::copy_n(frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0], frame->width,
                    video.lastLuma.begin() + static_cast<ptrdiff_t>(y) * frame->width);
    }
}

void receiveFrames(AVCodecContext* decoder, AVFrame* frame, DecodedVideo& video) {
    while (avcodec_receive_frame(decoder, frame) == 0) {
        ++video.frames;
        keepLuma(frame, video);
    }
}

DecodedVideo decodeVideo(const std::string& path) {
    DecodedVideo video;
    AVFormatContext* container = nullptr;
    EXPECT_EQ(avformat_open_input(&container, path.c_str(), nullptr, nullptr), 0) << path;
    if (!container) return video;
    avformat_find_stream_info(container, nullptr);
    const AVStream* stream = container->streams[0];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, stream->codecpar);
    EXPECT_EQ(avcodec_open2(decoder, codec, nullptr), 0);
    video.codec = codec->name;
    video.width = stream->codecpar->width;
    video.height = stream->codecpar->height;
    video.frameRate = stream->avg_frame_rate;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(container, packet) == 0) {
        avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
        receiveFrames(decoder, frame, video);
    }
    avcodec_send_packet(decoder, nullptr);
    receiveFrames(decoder, frame, video);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&container);
    return video;
}

// The CPU model of what the video should hold: the window's pixels shrunk `scale` times
// (each pixel the mean of its block, as an area-averaging scaler gives), as BT.601
// limited-range luma, unrounded.
std::vector<double> expectedLuma(const ofDecodedImage& picture, int scale) {
    const int w = picture.width / scale, h = picture.height / scale;
    std::vector<double> luma(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double rgb[3] = {0, 0, 0};
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    for (int c = 0; c < 3; ++c)
                        rgb[c] +=
                            picture
                                .rgba[((y * scale + dy) * picture.width + x * scale + dx) * 4 + c];
            const double n = scale * scale * 255.0;
            luma[static_cast<size_t>(y) * w + x] =
                16 + (65.481 * rgb[0] + 128.553 * rgb[1] + 24.966 * rgb[2]) / n;
        }
    }
    return luma;
}

// Peak signal-to-noise ratio, in decibels, over the 0-255 range.
double psnr(const Bytes& decoded, const std::vector<double>& expected) {
    double squares = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const double d = decoded[i] - expected[i];
        squares += d * d;
    }
    return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * expected.size() / squares);
}

struct VideoCase {
    const char* name;
    const char* fileName;
    const char* codec;
    int scale;
};

void PrintTo(const VideoCase& c, std::ostream* out) {
    *out << c.name;
}

class WaterRenderVideo : public testing::TestWithParam<VideoCase> {};

// The last frame's luma is compared with the PNG of the same frame. Luma keeps every
// pixel; what it loses is its 8-bit rounding (under half a level) and the lossy coding,
// which at the default quality keeps it to about 36 dB (H.264, CRF 23) and 43 dB (VP9,
// CRF 31) on this picture. The bound is 33 dB: the first frame differs by 28 dB here,
// and a flipped frame or swapped channels by far more.
TEST_P(WaterRenderVideo, HoldsEveryFrameAtSixtyASecondAndLooksLikeTheWindow) {
    TemporaryDataFolder folder("render-video");
    const std::string video = folder.path() + GetParam().fileName;
    const std::string scale = " --video-scale " + std::to_string(GetParam().scale);
    ASSERT_EQ(
        run("--frames " + std::to_string(kFrames) + " --pointer \"100,100@1;500,300@29\" --video " +
            video + scale + " --every 29 --frames-dir " + folder.path()),
        0);
    const DecodedVideo decoded = decodeVideo(video);
    EXPECT_EQ(decoded.codec, GetParam().codec);
    EXPECT_EQ(decoded.width, 640 / GetParam().scale);
    EXPECT_EQ(decoded.height, 480 / GetParam().scale);
    EXPECT_EQ(decoded.frameRate.num, 60);
    EXPECT_EQ(decoded.frameRate.den, 1);
    EXPECT_EQ(decoded.frames, kFrames);
    const std::vector<double> window =
        expectedLuma(decodePicture(folder.path() + "frame-00029.png"), GetParam().scale);
    ASSERT_EQ(decoded.lastLuma.size(), window.size());
    EXPECT_GE(psnr(decoded.lastLuma, window), 33.0);
}

INSTANTIATE_TEST_SUITE_P(Containers, WaterRenderVideo,
                         testing::Values(VideoCase{"Mp4", "run.mp4", "h264", 1},
                                         VideoCase{"WebM", "run.webm", "vp9", 1},
                                         VideoCase{"MatroskaHalfSize", "run.mkv", "h264", 2}),
                         [](const testing::TestParamInfo<VideoCase>& info) {
                             return std::string(info.param.name);
                         });

// The demo run live in a window, capped at 20 frames a second, its session recorded while
// the pointer moves; it ends on Escape after about a second and a half.
ofSession recordLiveSession(const std::string& folder) {
    ofSession session;
    PrivateXServer server;
    EXPECT_TRUE(server.ready());
    const std::string picture = folder + "picture.png", file = folder + "live.session";
    std::ofstream(picture, std::ios::binary) << [] {
        const testPictures::TestPicture made =
            testPictures::makePng(testPictures::PngLayout::Rgb, 200, 150);
        return std::string(made.file.begin(), made.file.end());
    }();
    ChildProgram demo(builtProgram("waterDemo"), {"DISPLAY=" + server.name()},
                      {picture, "--size", "200x150", "--fps", "20", "--record-session", file});
    const XWindowId window = server.waitForWindow("[0-9.e+-]+", 60);
    EXPECT_NE(window, 0u) << demo.standardError();
    if (window == 0) return session;
    const std::string id = std::to_string(window);
    for (int step = 0; step < 15; ++step) {
        server.xdotool("mousemove --window " + id + " " + std::to_string(20 + 10 * step) + " 70");
        pause(0.1);
    }
    server.xdotool("key --window " + id + " Escape");
    EXPECT_TRUE(demo.waitForEnd(60)) << "the demo did not end";
    EXPECT_TRUE(WIFEXITED(demo.waitStatus()) && WEXITSTATUS(demo.waitStatus()) == 0)
        << demo.standardError();
    std::string reason;
    EXPECT_TRUE(ofReadSession(file, session, reason)) << reason;
    return session;
}

// Replayed at the live pace, the video lasts as long as the live run did: one output frame
// for each 1/30 s from the first update to the last, so its length is the run's to within
// one frame. Replayed one frame per update at 60 a second, the same session lasts a third of
// that, since the live run made about 20 updates a second.
TEST(WaterRenderLivePace, AVideoOfALiveRunCappedAtTwentyFramesLastsAsLongAsTheRun) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps)";
    TemporaryDataFolder folder("live-pace");
    const ofSession live = recordLiveSession(folder.path());
    ASSERT_GT(live.updates.size(), 10u);
    const double liveSeconds =
        (live.updates.back().timeMicros - live.updates.front().timeMicros) / 1e6;
    // The cap held: updates came at most 20 a second (the median gap is at least 45 ms,
    // uncapped this demo updates many times faster).
    std::vector<long long> gaps;
    for (size_t i = 1; i < live.updates.size(); ++i)
        gaps.push_back(live.updates[i].timeMicros - live.updates[i - 1].timeMicros);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_GE(gaps[gaps.size() / 2], 45000);

    const std::string session = folder.path() + "live.session";
    const std::string paced = folder.path() + "paced.mp4", plain = folder.path() + "plain.mp4";
    ASSERT_EQ(run("--replay " + session + " --fps 30 --live-pace --video " + paced), 0);
    ASSERT_EQ(run("--replay " + session + " --video " + plain), 0);
    const DecodedVideo pacedVideo = decodeVideo(paced), plainVideo = decodeVideo(plain);
    EXPECT_EQ(pacedVideo.frameRate.num, 30);
    EXPECT_EQ(pacedVideo.frameRate.den, 1);
    const double pacedSeconds = pacedVideo.frames / 30.0;
    EXPECT_GT(pacedSeconds, liveSeconds);
    EXPECT_LE(pacedSeconds, liveSeconds + 1.0 / 30 + 1e-9);
    EXPECT_LT(plainVideo.frames / 60.0, 0.5 * liveSeconds);
}

// A GIF replayed at the live pace holds each frame for as long as the live window showed it:
// from its update's time to the next one's, in whole periods of the --fps clock (the last for
// one period). Frame 1's update at 0 s shows until frame 2's at 0.1 s, frame 2's until 0.4 s,
// so its delays are 10, 30, 10 and 10 hundredths at --fps 10; the start-up frame 0 shares
// frame 1's time and shows for none.
TEST(WaterRenderLivePace, AGifHoldsEachFrameForAsLongAsTheLiveRunShowedIt) {
    TemporaryDataFolder folder("live-pace-gif");
    const std::string picture =
        folder.write("p.png", testPictures::makePng(testPictures::PngLayout::Rgb, 64, 48).file);
    const std::string session = folder.path() + "timed.session";
    std::ofstream(session) << "kelvra-session 2\nsetting picture " << picture
                           << "\nsetting size 64x48\nsetting fit none\nsetting fullscreen no\n"
                              "updates\n0 0 0,0 64x48 -\n1 0 3,4 64x48 -\n2 100000 9,9 64x48 -\n"
                              "3 400000 20,20 64x48 -\n4 500000 30,30 64x48 -\nend 5\n";
    const std::string gifPath = folder.path() + "paced.gif";
    ASSERT_EQ(run("--replay " + session + " --fps 10 --live-pace --gif " + gifPath), 0);
    int error = 0;
    GifFileType* gif = DGifOpenFileName(gifPath.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    std::vector<int> delays;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        delays.push_back(control.DelayTime);
    }
    DGifCloseFile(gif, &error);
    EXPECT_EQ(delays, (std::vector<int>{10, 30, 10, 10}));
}

// Live pacing needs the live run's clock and a video to pace.
TEST(WaterRenderLivePace, NeedsAReplayWithTimesAndAVideo) {
    TemporaryDataFolder folder("live-pace-refused");
    const std::string v1 = folder.path() + "v1.session";
    std::ofstream(v1) << "kelvra-session 1\nsetting picture p.png\nsetting size 64x48\n"
                         "setting fit none\nsetting fullscreen no\nupdates\n0 0,0 64x48 -\n"
                         "1 3,4 64x48 -\nend 2\n";
    EXPECT_EQ(run("--replay " + v1 + " --live-pace --video " + folder.path() + "v.mp4"), 2);
    EXPECT_EQ(run("--live-pace --video " + folder.path() + "v.mp4"), 2);
    EXPECT_EQ(run("--replay " + v1 + " --live-pace"), 2);
    EXPECT_EQ(run("--replay " + v1 + " --live-pace --gif-every 2 --gif " + folder.path() + "v.gif"),
              2);
}

}  // namespace
