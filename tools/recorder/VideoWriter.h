#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ofOutputFile.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;
struct SwsContext;
struct AVAudioFifo;

// A video written frame by frame through FFmpeg's libraries, at a constant frame rate:
// H.264 (libx264 when the libraries have it) in .mp4 and .mkv, VP9 (libvpx) in .webm,
// both as 8-bit 4:2:0 with BT.601 limited-range colour, which every player shows, and
// optionally a stereo sound track beside it: AAC in .mp4 and .mkv, Opus in .webm. Like
// every output it is written under a temporary name and appears when finish() succeeds.
class VideoWriter {
public:
    VideoWriter() = default;
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Before the run: the container the name asks for, an encoder for it, a quality
    // (constant rate factor) the encoder takes, and the temporary file. A negative crf
    // keeps the encoder's default.
    bool create(const std::string& path, int crf, std::string& reason);
    // At the first frame: frames of width x height shrunk `scale` times (rounded down to
    // even sizes, as 4:2:0 needs), shown `framesPerSecond` a second. Refuses a scale
    // that leaves less than 2 x 2 pixels.
    bool start(int width, int height, int scale, double framesPerSecond, std::string& reason);
    // Before start: the video also gets a stereo sound track of this many frames a second.
    void addSoundTrack(int sampleRate) { soundRate_ = sampleRate; }
    // After start: the next `count` stereo frames (left, right, ... from -1 to 1).
    bool addSound(const float* stereo, int count, std::string& reason);
    // 8-bit RGBA, top row first, of the size given to start.
    bool addFrame(const std::vector<unsigned char>& rgba, std::string& reason);
    // Drains the encoder, writes the container's index and renames the file into place.
    bool finish(std::string& reason);

    bool isCreated() const { return output_.isOpen(); }
    bool isStarted() const { return encoder_ != nullptr; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

    // The encoder a file name gets, or "" when its container is not one of the three.
    static std::string encoderNameFor(const std::string& path);
    // What is wrong with the name or the quality for a video, as one line naming the
    // option; "" when nothing.
    static std::string optionProblem(const std::string& path, int crf);

private:
    bool failure(const std::string& what, int code, std::string& reason) const;
    bool openContainer(std::string& reason);
    bool sendAndWrite(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame,
                      std::string& reason);
    bool openSoundEncoder(std::string& reason);
    bool convertSound(const uint8_t** in, int count, std::string& reason);
    bool encodeSound(bool last, std::string& reason);
    void release();

    ofOutputFile output_;
    std::string containerName_;
    std::string encoderName_;
    int crf_ = -1;
    int sourceWidth_ = 0, sourceHeight_ = 0;
    int width_ = 0, height_ = 0;
    long long framesWritten_ = 0;
    AVFormatContext* container_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* converter_ = nullptr;
    // The sound track, when there is one: converted to the encoder's format and rate, its
    // samples wait in `pendingSound_` until they fill one of the encoder's frames.
    int soundRate_ = 0;
    AVStream* soundStream_ = nullptr;
    AVCodecContext* soundEncoder_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVFrame* converted_ = nullptr;
    AVAudioFifo* pendingSound_ = nullptr;
    AVFrame* soundFrame_ = nullptr;
    long long soundFramesWritten_ = 0;
};
