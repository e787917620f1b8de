#pragma once

#include <gif_lib.h>

#include <memory>
#include <string>
#include <vector>

// An animated GIF written frame by frame. Every frame is reduced to one fixed palette, a
// 6 x 7 x 6 colour cube (more steps for green, which the eye separates best), so no frame
// needs a palette of its own and nothing has to be kept in memory between frames.
class GifRecorder {
public:
    // Frames are shrunk by `scale` (a whole number, each output pixel the mean of a
    // scale x scale block), and each one stays up for `frameSeconds`.
    bool open(const std::string& path, int width, int height, int scale, double frameSeconds,
              std::string& reason);
    // 8-bit RGBA, top row first, of the size given to open.
    bool addFrame(const std::vector<unsigned char>& rgba, std::string& reason);
    bool close(std::string& reason);
    bool isOpen() const { return file != nullptr; }

private:
    struct Closer {
        void operator()(GifFileType* gif) const;
    };

    void shrinkAndQuantize(const std::vector<unsigned char>& rgba);
    int nextDelayCentiseconds();

    std::unique_ptr<GifFileType, Closer> file;
    int width = 0, height = 0, scale = 1;
    double frameSeconds = 0;
    int framesWritten = 0;
    std::vector<GifByteType> indices;
};
