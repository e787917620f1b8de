#pragma once

#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// One video stream read through FFmpeg's libraries, frame after frame in decode order,
// each converted to 8-bit RGBA. A private part of the video classes: they run it on a
// thread of their own, so nothing here touches GL.
class ofVideoDecoder {
public:
    ofVideoDecoder() = default;
    ~ofVideoDecoder();
    ofVideoDecoder(const ofVideoDecoder&) = delete;
    ofVideoDecoder& operator=(const ofVideoDecoder&) = delete;

    // Opens the input (a file, an image sequence named by a printf pattern such as
    // frame-%04d.png, or with `inputFormat` a device such as "video4linux2") and decodes
    // its first frame, so that a file without a single decodable frame fails here. False
    // and a one-line reason otherwise. `videoSize` ("640x480") asks a device for a size.
    bool open(const std::string& url, const char* inputFormat, const std::string& videoSize,
              std::string& reason);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    // The length the container gives, in seconds; 0 when it gives none.
    double getDuration() const { return duration_; }

    enum class Result { frame, end, broken };
    // The next frame into `rgba` (width x height x 4 bytes, top row first) and its time in
    // seconds from the first frame. `end` after the last one; `broken` with a reason when
    // the input cannot be read or decoded any further.
    Result next(unsigned char* rgba, double& seconds, std::string& reason);
    // Back to the first frame, which next() gives again: the input is opened afresh, which
    // every container and image sequence allows; false with a reason when it fails.
    bool rewind(std::string& reason);
    // The time from the first frame to the end of the last one read so far: after the last
    // frame, the length of one pass through the input.
    double getReadLength() const { return lastSeconds_ + lastDuration_; }

private:
    bool openInput(std::string& reason);
    bool failure(const std::string& what, int code, std::string& reason);
    // Reads and decodes until a frame comes out; false at the end or on an error.
    Result decodeOne(std::string& reason);
    void convertInto(unsigned char* rgba);
    void release();

    std::string url_, inputFormat_, videoSize_;
    AVFormatContext* input_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* converter_ = nullptr;
    int stream_ = -1;
    int width_ = 0, height_ = 0;
    int pixelFormat_ = -1;
    double timeBase_ = 0;
    double duration_ = 0;
    // The frame length when a frame does not give its own.
    double nominalDuration_ = 1.0 / 25.0;
    long long firstTimestamp_ = 0;
    bool firstTimestampKnown_ = false;
    double lastSeconds_ = 0, lastDuration_ = 0;
    long long framesRead_ = 0;
    // How many frames the container says the stream has; 0 when it does not say.
    long long framesDeclared_ = 0;
    // The first frame, decoded by open(), waits in frame_ for the first next().
    bool frameWaiting_ = false;
    bool drained_ = false;
};
