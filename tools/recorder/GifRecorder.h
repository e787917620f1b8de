#pragma once

#include <gif_lib.h>
#include <libimagequant.h>

#include <memory>
#include <string>
#include <vector>

#include "ofOutputFile.h"

// An animated GIF written frame by frame. Every frame is reduced to a palette of its own
// made for its colours (libimagequant, with dithering), so photos and gradients keep
// their colours without bands, and nothing has to be kept in memory between frames. The
// file appears under its name only once finish() has written its trailer.
class GifRecorder {
public:
    // Creates the temporary file beside the path, so a path that cannot be written is
    // known before any frame exists.
    bool create(const std::string& path, std::string& reason);
    // Frames of width x height are shrunk by `scale` (a whole number, each GIF pixel the
    // mean of a scale x scale block; the last width % scale columns and height % scale
    // rows, which make no whole block, are left out), and each stays up for
    // `frameSeconds`. Refuses a scale larger than the frame, which leaves no pixel.
    bool start(int width, int height, int scale, double frameSeconds, std::string& reason);
    // 8-bit RGBA, top row first, of the size given to start, up for `periods` times the
    // frame's seconds (a live pace shows a frame as long as the live run did).
    bool addFrame(const std::vector<unsigned char>& rgba, std::string& reason, int periods = 1);
    // Why a GIF cannot show each frame for this long ("" when it can): a frame's delay is
    // a 16-bit count of hundredths of a second, at most 655.35 s.
    static std::string delayProblem(double frameSeconds);
    // Writes the trailer and renames the file into place.
    bool finish(std::string& reason);

    bool isCreated() const { return output_.isOpen(); }
    bool isStarted() const { return gif_ != nullptr; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

private:
    struct Closer {
        void operator()(GifFileType* gif) const;
    };

    struct Quantizer {
        void operator()(liq_attr* attributes) const;
    };

    void shrink(const std::vector<unsigned char>& rgba);
    bool quantize(ColorMapObject*& palette, std::string& reason);
    int nextDelayCentiseconds(int periods);

    ofOutputFile output_;
    std::unique_ptr<GifFileType, Closer> gif_;
    int sourceWidth_ = 0;
    int width_ = 0, height_ = 0, scale_ = 1;
    double frameSeconds_ = 0;
    // The frame periods shown so far.
    int periodsShown_ = 0;
    std::unique_ptr<liq_attr, Quantizer> quantizer_;
    std::vector<unsigned char> shrunk_;
    std::vector<GifByteType> indices_;
};
