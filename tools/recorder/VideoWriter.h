#pragma once

#include <string>
#include <vector>

#include "utils/ofOutputFile.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

// A video written frame by frame through FFmpeg's libraries, at a constant frame rate:
// H.264 (libx264 when the libraries have it) in .mp4 and .mkv, VP9 (libvpx) in .webm,
// both as 8-bit 4:2:0 with BT.601 limited-range colour, which every player shows. Like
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
    bool start(int width, int height, int scale, int framesPerSecond, std::string& reason);
    // 8-bit RGBA, top row first, of the size given to start.
    bool addFrame(const std::vector<unsigned char>& rgba, std::string& reason);
    // Drains the encoder, writes the container's index and renames the file into place.
    bool finish(std::string& reason);

    bool isCreated() const { return output.isOpen(); }
    bool isStarted() const { return encoder != nullptr; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // The encoder a file name gets, or "" when its container is not one of the three.
    static std::string encoderNameFor(const std::string& path);
    // What is wrong with the name or the quality for a video, as one line naming the
    // option; "" when nothing.
    static std::string optionProblem(const std::string& path, int crf);

private:
    bool failure(const std::string& what, int code, std::string& reason) const;
    bool openContainer(std::string& reason);
    bool sendAndWrite(const AVFrame* frame, std::string& reason);
    void release();

    ofOutputFile output;
    std::string containerName;
    std::string encoderName;
    int crf = -1;
    int sourceWidth = 0, sourceHeight = 0;
    int width = 0, height = 0;
    long long framesWritten = 0;
    AVFormatContext* container = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* converter = nullptr;
};
