/*
 * Writes an animated GIF through giflib, turning each RGBA frame into palette indices. open()
 * writes the header, the shared palette and the loop extension, addFrame() then shrinks, quantizes
 * and writes one frame at a time, and close() ends the file and reports whether that worked. The
 * size, scale and frame time set by open() drive the later calls, and indices is one buffer reused
 * for each frame.
 */
#include "GifRecorder.h"

#include <fcntl.h>

#include <cmath>

namespace {

constexpr int kRedSteps = 6, kGreenSteps = 7, kBlueSteps = 6;

// Rounds 0..255 to the nearest of `steps` even levels. With 6 steps, 128 gives (640 + 127) / 255 =
// 3, which levelValue() turns back into 153, while 127 gives 2, or 102.
int level(int value, int steps) {
    return (value * (steps - 1) + 127) / 255;
}

int levelValue(int level, int steps) {
    return level * 255 / (steps - 1);
}

// Must number the colours as cubePalette() lays them out: red slowest, blue fastest. The highest
// index is (5 * 7 + 6) * 6 + 5 = 251.
GifByteType cubeIndex(int r, int g, int b) {
    return static_cast<GifByteType>((level(r, kRedSteps) * kGreenSteps + level(g, kGreenSteps)) *
                                        kBlueSteps +
                                    level(b, kBlueSteps));
}

struct ColorMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

std::unique_ptr<ColorMapObject, ColorMapDeleter> cubePalette() {
    // giflib takes only powers of two as a map size, so the 252 colours go into 256 entries;
    // cubeIndex() never picks the last four.
    std::unique_ptr<ColorMapObject, ColorMapDeleter> map(GifMakeMapObject(256, nullptr));
    for (int r = 0; r < kRedSteps; ++r) {
        for (int g = 0; g < kGreenSteps; ++g) {
            for (int b = 0; b < kBlueSteps; ++b) {
                GifColorType& colour = map->Colors[(r * kGreenSteps + g) * kBlueSteps + b];
                colour.Red = static_cast<GifByteType>(levelValue(r, kRedSteps));
                colour.Green = static_cast<GifByteType>(levelValue(g, kGreenSteps));
                colour.Blue = static_cast<GifByteType>(levelValue(b, kBlueSteps));
            }
        }
    }
    return map;
}

bool gifFailure(const char* what, int code, std::string& reason) {
    reason = std::string("GIF: ") + what + " failed: " + GifErrorString(code);
    return false;
}

// Loops for ever, as the README shows it.
bool putLoopExtension(GifFileType* gif) {
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                              'P', 'E', '2', '.', '0'};
    // A sub-block id of 1, then the repeat count as two bytes, low byte first; a count of 0 means
    // no end.
    static const GifByteType loopForever[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof(application), application) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof(loopForever), loopForever) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

void GifRecorder::Closer::operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
}

bool GifRecorder::open(const std::string& path, int sourceWidth, int sourceHeight, int shrink,
                       double seconds, std::string& reason) {
    int error = 0;
    // Opened here rather than by giflib, which would make the file readable by its owner only.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0)
        return gifFailure(("opening " + path).c_str(), E_GIF_ERR_OPEN_FAILED, reason);
    file.reset(EGifOpenFileHandle(descriptor, &error));
    if (!file) return gifFailure(("opening " + path).c_str(), error, reason);
    scale = shrink;
    width = sourceWidth / scale;
    height = sourceHeight / scale;
    frameSeconds = seconds;
    framesWritten = 0;
    indices.assign(static_cast<size_t>(width) * height, 0);
    // Extensions need GIF89a, and the version is written with the screen descriptor, so it is
    // chosen before that.
    EGifSetGifVersion(file.get(), true);
    if (EGifPutScreenDesc(file.get(), width, height, 8, 0, cubePalette().get()) != GIF_OK ||
        !putLoopExtension(file.get())) {
        return gifFailure("writing the header", file->Error, reason);
    }
    return true;
}

// Delays are whole centiseconds; rounding the running total rather than each frame keeps
// the animation's length right.
int GifRecorder::nextDelayCentiseconds() {
    // The end of a frame in centiseconds from the start. At 1/30 s per frame the ends fall at 3, 7
    // and 10, so the delays are 3, 4 and 3, where rounding each frame alone would give 9 in total.
    const auto at = [this](int frames) {
        return static_cast<int>(std::lround(frames * frameSeconds * 100.0));
    };
    return at(framesWritten + 1) - at(framesWritten);
}

void GifRecorder::shrinkAndQuantize(const std::vector<unsigned char>& rgba) {
    const int sourceWidth = width * scale;
    const int block = scale * scale;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < scale; ++dy) {
                const unsigned char* p =
                    &rgba[(static_cast<size_t>(y * scale + dy) * sourceWidth + x * scale) * 4];
                for (int dx = 0; dx < scale; ++dx, p += 4) {
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            }
            // The mean drops its fraction: a 2 x 2 block summing to 43 gives 10. Alpha is left
            // out.
            indices[static_cast<size_t>(y) * width + x] =
                cubeIndex(sum[0] / block, sum[1] / block, sum[2] / block);
        }
    }
}

bool GifRecorder::addFrame(const std::vector<unsigned char>& rgba, std::string& reason) {
    shrinkAndQuantize(rgba);
    // The control block applies to the image that follows, so it is written before the image
    // descriptor. Each frame is opaque and covers the whole screen, so the one before needs no
    // disposal.
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, nextDelayCentiseconds(),
                                 NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    bool written = EGifPutExtension(file.get(), GRAPHICS_EXT_FUNC_CODE, sizeof(extension),
                                    extension) == GIF_OK &&
                   EGifPutImageDesc(file.get(), 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; y < height && written; ++y) {
        written =
            EGifPutLine(file.get(), &indices[static_cast<size_t>(y) * width], width) == GIF_OK;
    }
    if (!written) return gifFailure("writing a frame", file->Error, reason);
    // Counted only after the delay was worked out and the frame written, since
    // nextDelayCentiseconds() measures from this total.
    ++framesWritten;
    return true;
}

bool GifRecorder::close(std::string& reason) {
    int error = 0;
    // release() gives up ownership first, so that Closer cannot close the same handle again;
    // isOpen() is false from here on.
    const int status = EGifCloseFile(file.release(), &error);
    if (status != GIF_OK) return gifFailure("closing", error, reason);
    return true;
}
