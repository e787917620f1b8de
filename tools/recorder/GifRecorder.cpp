#include "GifRecorder.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kRedSteps = 6, kGreenSteps = 7, kBlueSteps = 6;

int level(int value, int steps) {
    return (value * (steps - 1) + 127) / 255;
}

int levelValue(int level, int steps) {
    return level * 255 / (steps - 1);
}

GifByteType cubeIndex(int r, int g, int b) {
    return static_cast<GifByteType>((level(r, kRedSteps) * kGreenSteps + level(g, kGreenSteps)) *
                                        kBlueSteps +
                                    level(b, kBlueSteps));
}

struct ColorMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

std::unique_ptr<ColorMapObject, ColorMapDeleter> cubePalette() {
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

bool gifFailure(const ofOutputFile& output, const std::string& what, int code,
                std::string& reason) {
    reason = "cannot write " + output.targetPath() + ": GIF: " + what +
             " failed: " + GifErrorString(code);
    return false;
}

// Loops for ever, as the README shows it.
bool putLoopExtension(GifFileType* gif) {
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                              'P', 'E', '2', '.', '0'};
    static const GifByteType loopForever[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof(application), application) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof(loopForever), loopForever) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

// giflib writes through this into the output's stream, which stays open for commit().
int writeToStream(GifFileType* gif, const GifByteType* bytes, int count) {
    return static_cast<int>(
        std::fwrite(bytes, 1, static_cast<size_t>(count), static_cast<FILE*>(gif->UserData)));
}

}  // namespace

void GifRecorder::Closer::operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
}

std::string GifRecorder::delayProblem(double seconds) {
    constexpr double kLongestDelayCentiseconds = 65535;
    if (seconds * 100.0 <= kLongestDelayCentiseconds) return "";
    char text[160];
    std::snprintf(text, sizeof(text),
                  "a GIF shows a frame for at most 655.35 s; at this --fps and --gif-every each "
                  "stays up %.6g s",
                  seconds);
    return text;
}

bool GifRecorder::create(const std::string& path, std::string& reason) {
    gif_.reset();
    return output_.open(path, reason);
}

bool GifRecorder::start(int frameWidth, int frameHeight, int shrink, double seconds,
                        std::string& reason) {
    if (shrink > frameWidth || shrink > frameHeight) {
        reason = "a GIF " + std::to_string(shrink) + " times smaller than " +
                 std::to_string(frameWidth) + "x" + std::to_string(frameHeight) +
                 " would have no pixels";
        return false;
    }
    int error = 0;
    gif_.reset(EGifOpen(output_.file(), writeToStream, &error));
    if (!gif_) return gifFailure(output_, "opening", error, reason);
    sourceWidth_ = frameWidth;
    scale_ = shrink;
    width_ = frameWidth / scale_;
    height_ = frameHeight / scale_;
    frameSeconds_ = seconds;
    framesWritten_ = 0;
    indices_.assign(static_cast<size_t>(width_) * height_, 0);
    EGifSetGifVersion(gif_.get(), true);
    if (EGifPutScreenDesc(gif_.get(), width_, height_, 8, 0, cubePalette().get()) != GIF_OK ||
        !putLoopExtension(gif_.get())) {
        return gifFailure(output_, "writing the header", gif_->Error, reason);
    }
    return true;
}

// Delays are whole centiseconds; rounding the running total rather than each frame keeps
// the animation's length right.
int GifRecorder::nextDelayCentiseconds() {
    const auto at = [this](int frames) {
        return static_cast<int>(std::lround(frames * frameSeconds_ * 100.0));
    };
    return at(framesWritten_ + 1) - at(framesWritten_);
}

void GifRecorder::shrinkAndQuantize(const std::vector<unsigned char>& rgba) {
    const int block = scale_ * scale_;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < scale_; ++dy) {
                const unsigned char* p =
                    &rgba[(static_cast<size_t>(y * scale_ + dy) * sourceWidth_ + x * scale_) * 4];
                for (int dx = 0; dx < scale_; ++dx, p += 4) {
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            }
            indices_[static_cast<size_t>(y) * width_ + x] =
                cubeIndex(sum[0] / block, sum[1] / block, sum[2] / block);
        }
    }
}

bool GifRecorder::addFrame(const std::vector<unsigned char>& rgba, std::string& reason) {
    shrinkAndQuantize(rgba);
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, nextDelayCentiseconds(),
                                 NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    bool written = EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, sizeof(extension),
                                    extension) == GIF_OK &&
                   EGifPutImageDesc(gif_.get(), 0, 0, width_, height_, false, nullptr) == GIF_OK;
    for (int y = 0; y < height_ && written; ++y) {
        written =
            EGifPutLine(gif_.get(), &indices_[static_cast<size_t>(y) * width_], width_) == GIF_OK;
    }
    if (!written) return gifFailure(output_, "writing a frame", gif_->Error, reason);
    ++framesWritten_;
    return true;
}

bool GifRecorder::finish(std::string& reason) {
    if (!gif_) return gifFailure(output_, "closing", E_GIF_ERR_NOT_WRITEABLE, reason);
    int error = 0;
    const int status = EGifCloseFile(gif_.release(), &error);
    if (status != GIF_OK) {
        output_.drop();
        return gifFailure(output_, "closing", error, reason);
    }
    return output_.commit(reason);
}
