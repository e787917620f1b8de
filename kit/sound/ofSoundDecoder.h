#pragma once

#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// One sound stream read through FFmpeg's libraries (an audio file, a video's own sound
// track, or a capture device), converted to interleaved 32-bit float samples at the kit's
// rate, keeping the stream's channels. A private part of ofSoundInput, which runs it on a
// thread of its own.
class ofSoundDecoder {
public:
    ofSoundDecoder() = default;
    ~ofSoundDecoder();
    ofSoundDecoder(const ofSoundDecoder&) = delete;
    ofSoundDecoder& operator=(const ofSoundDecoder&) = delete;

    // Opens the input (with `inputFormat` a device such as "alsa", "pulse" or "jack") and
    // finds its best sound stream. False with a one-line reason otherwise.
    bool open(const std::string& url, const char* inputFormat, int sampleRate, std::string& reason);
    int getChannelCount() const { return channels_; }

    enum class Result { samples, end, broken };
    // Appends the next decoded samples (whole frames of every channel) to `samples`.
    // `end` after the last, once the resampler's tail has been given; `broken` with a
    // reason when the input cannot be read any further.
    Result next(std::vector<float>& samples, std::string& reason);
    // Back to the first sample: the input is opened afresh.
    bool rewind(std::string& reason);

private:
    bool openInput(std::string& reason);
    bool failure(const std::string& what, int code, std::string& reason);
    bool convert(std::vector<float>& samples, const AVFrame* frame);
    void release();

    std::string url_, inputFormat_;
    int sampleRate_ = 44100;
    AVFormatContext* input_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwrContext* resampler_ = nullptr;
    int stream_ = -1;
    int channels_ = 0;
    bool flushed_ = false;
};
