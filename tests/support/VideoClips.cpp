/*
 * Makes short test clips as numbered PNGs, a GIF or a video, and later tells which frame of a clip
 * a decoded picture comes nearest to. Both directions rest on frame(), which computes a picture
 * from its number alone, so nothing has to be kept between writing a clip and checking it. The
 * writing helpers pass frames 0, 1, 2 and so on to the image encoder, GifRecorder or VideoWriter,
 * and stop at the first call that fails.
 */
#include "VideoClips.h"

#include <algorithm>
#include <cstdlib>

#include "GifRecorder.h"
#include "VideoWriter.h"
#include "ofImageEncoder.h"

namespace videoclips {

std::vector<unsigned char> frame(int k) {
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int quadrant = (x >= kWidth / 2 ? 1 : 0) + (y >= kHeight / 2 ? 2 : 0);
            // Bits 4, 2 and 1 of the colour are red, green and blue. Frame 0 gets 0, 3, 6 and 1 (9
            // modulo 8): black, cyan to its right, yellow below, blue at the lower right. Frame 8
            // is frame 0 again.
            const int colour = (k + 3 * quadrant) % 8;
            unsigned char* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            p[0] = colour & 4 ? 255 : 0;
            p[1] = colour & 2 ? 255 : 0;
            p[2] = colour & 1 ? 255 : 0;
            p[3] = 255;
        }
    }
    return rgba;
}

namespace {

// Two pixels or more from the edges between quadrants, where a 4:2:0 decoder's chroma
// filter blends neighbouring quadrants' colours.
bool insideQuadrant(int x, int y) {
    // Doubled, because the middle lies between two pixels: x = 30 gives |61 - 64| = 3, too near,
    // and x = 29 gives 5. Columns 30 to 33 and rows 22 to 25 are left out.
    return std::abs(2 * x + 1 - kWidth) >= 4 && std::abs(2 * y + 1 - kHeight) >= 4;
}

bool writeSequence(const std::string& folder, int frames, std::string& name, std::string& reason) {
    for (int k = 0; k < frames; ++k) {
        char file[32];
        // Files count from 1, frames from 0: frame 0 is frame-0001.png.
        std::snprintf(file, sizeof file, "frame-%04d.png", k + 1);
        if (!ofWriteImageFile(folder + "/" + file, frame(k).data(), kWidth, kHeight, reason)) {
            return false;
        }
    }
    name = "frame-%04d.png";
    return true;
}

bool writeGif(const std::string& folder, int frames, int framesPerSecond, std::string& name,
              std::string& reason) {
    name = "clip.gif";
    GifRecorder gif;
    // The 1.0 avoids a whole-number division: 25 frames a second give 0.04 s a frame, not 0.
    if (!gif.create(folder + "/" + name, reason) ||
        !gif.start(kWidth, kHeight, 1, 1.0 / framesPerSecond, reason)) {
        return false;
    }
    for (int k = 0; k < frames; ++k) {
        if (!gif.addFrame(frame(k), reason)) return false;
    }
    return gif.finish(reason);
}

bool writeVideo(const std::string& folder, const std::string& file, int frames, int framesPerSecond,
                std::string& name, std::string& reason) {
    name = file;
    VideoWriter video;
    // The encoders' near-lossless setting keeps flat colours within a few levels.
    if (!video.create(folder + "/" + name, 0, reason) ||
        !video.start(kWidth, kHeight, 1, framesPerSecond, reason)) {
        return false;
    }
    for (int k = 0; k < frames; ++k) {
        if (!video.addFrame(frame(k), reason)) return false;
    }
    return video.finish(reason);
}

}  // namespace

bool write(Kind kind, const std::string& folder, int frames, int framesPerSecond, std::string& name,
           std::string& reason) {
    switch (kind) {
        case Kind::pngSequence:
            return writeSequence(folder, frames, name, reason);
        case Kind::gif:
            return writeGif(folder, frames, framesPerSecond, name, reason);
        case Kind::mp4:
            return writeVideo(folder, "clip.mp4", frames, framesPerSecond, name, reason);
        case Kind::mkv:
            return writeVideo(folder, "clip.mkv", frames, framesPerSecond, name, reason);
        case Kind::webm:
            return writeVideo(folder, "clip.webm", frames, framesPerSecond, name, reason);
    }
    return false;
}

int nearestFrame(const std::vector<unsigned char>& rgba, int frames, int& difference) {
    int best = -1;
    // One more than two bytes can differ by, so even a difference of 255 beats it. With no frames
    // to compare, -1 and 256 come back.
    difference = 256;
    for (int k = 0; k < frames; ++k) {
        const std::vector<unsigned char> expected = frame(k);
        int largest = 0;
        for (int y = 0; y < kHeight && rgba.size() == expected.size(); ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (!insideQuadrant(x, y)) continue;
                for (int c = 0; c < 4; ++c) {
                    const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4 + c;
                    largest = std::max(largest, std::abs(int(expected[i]) - int(rgba[i])));
                }
            }
        }
        // Strictly less, so the earliest of equal frames wins: in a clip of more than eight, frame
        // 8 is reported as 0.
        if (largest < difference) {
            difference = largest;
            best = k;
        }
    }
    return best;
}

}  // namespace videoclips
