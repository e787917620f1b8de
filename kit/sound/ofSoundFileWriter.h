#pragma once

#include <string>
#include <vector>

#include "../utils/ofOutputFile.h"

struct AVFormatContext;
struct AVPacket;

// A sound written as a 16-bit PCM WAV file by FFmpeg's muxer. The file appears under its
// name only once close() succeeded (see ofOutputFile).
class ofSoundFileWriter {
public:
    ofSoundFileWriter() = default;
    ~ofSoundFileWriter();
    ofSoundFileWriter(const ofSoundFileWriter&) = delete;
    ofSoundFileWriter& operator=(const ofSoundFileWriter&) = delete;

    // False with a one-line reason when the file cannot be written.
    bool open(const std::string& path, int sampleRate, int channels, std::string& reason);
    // Interleaved samples, -1 to 1 (beyond is clipped), `frames` frames of every channel.
    bool write(const float* samples, int frames, std::string& reason);
    // Finishes the file and puts it in place; false with a reason when any write failed.
    bool close(std::string& reason);

private:
    void release();

    ofOutputFile file_;
    AVFormatContext* output_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<short> pcm_;
    int channels_ = 0;
    long long framesWritten_ = 0;
};
