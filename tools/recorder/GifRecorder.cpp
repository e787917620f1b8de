#include "GifRecorder.h"

#include <omp.h>

#include <cmath>
#include <cstdio>

namespace {

// libimagequant's speed from 1 (best) to 10 (fastest): 5 keeps a frame well under the
// time the simulation takes for it, with a palette close to the best.
constexpr int kQuantizerSpeed = 5;
// Floyd-Steinberg at full strength, so gradients come out smooth rather than banded.
constexpr float kDithering = 1.0f;

struct ColorMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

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
    periodsShown_ = 0;
    indices_.assign(static_cast<size_t>(width_) * height_, 0);
    shrunk_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    // libimagequant runs its loops on OpenMP threads; on this one thread alone, so a
    // recording's threads (llvmpipe's, the video encoder's) and its address space stay what
    // they were.
    omp_set_num_threads(1);
    quantizer_.reset(liq_attr_create());
    if (!quantizer_ || liq_set_speed(quantizer_.get(), kQuantizerSpeed) != LIQ_OK) {
        return gifFailure(output_, "setting up the quantizer", E_GIF_ERR_NOT_ENOUGH_MEM, reason);
    }
    EGifSetGifVersion(gif_.get(), true);
    // Every frame brings its own palette; the screen has none.
    if (EGifPutScreenDesc(gif_.get(), width_, height_, 8, 0, nullptr) != GIF_OK ||
        !putLoopExtension(gif_.get())) {
        return gifFailure(output_, "writing the header", gif_->Error, reason);
    }
    return true;
}

// Delays are whole centiseconds; rounding the running total rather than each frame keeps
// the animation's length right.
int GifRecorder::nextDelayCentiseconds(int periods) {
    const auto at = [this](int frames) {
        return static_cast<int>(std::lround(frames * frameSeconds_ * 100.0));
    };
    return at(periodsShown_ + periods) - at(periodsShown_);
}

void GifRecorder::Quantizer::operator()(liq_attr* attributes) const {
    liq_attr_destroy(attributes);
}

void GifRecorder::shrink(const std::vector<unsigned char>& rgba) {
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
            unsigned char* shrunkPixel = &shrunk_[(static_cast<size_t>(y) * width_ + x) * 4];
            for (int c = 0; c < 3; ++c) shrunkPixel[c] = static_cast<unsigned char>(sum[c] / block);
            shrunkPixel[3] = 255;
        }
    }
}

// Each frame gets a palette of its own, made for its colours by libimagequant (the
// library behind pngquant), and is dithered onto it.
bool GifRecorder::quantize(ColorMapObject*& palette, std::string& reason) {
    liq_image* image = liq_image_create_rgba(quantizer_.get(), shrunk_.data(), width_, height_, 0);
    liq_result* result = nullptr;
    const bool made =
        image != nullptr && liq_image_quantize(image, quantizer_.get(), &result) == LIQ_OK &&
        liq_set_dithering_level(result, kDithering) == LIQ_OK &&
        liq_write_remapped_image(result, image, indices_.data(), indices_.size()) == LIQ_OK;
    if (made) {
        const liq_palette* colours = liq_get_palette(result);
        // giflib takes palettes of 2, 4, ..., 256 entries; the rest stay black.
        int size = 2;
        while (size < static_cast<int>(colours->count)) size *= 2;
        palette = GifMakeMapObject(size, nullptr);
        for (int i = 0; palette != nullptr && i < size; ++i) {
            const bool used = i < static_cast<int>(colours->count);
            palette->Colors[i].Red = used ? colours->entries[i].r : 0;
            palette->Colors[i].Green = used ? colours->entries[i].g : 0;
            palette->Colors[i].Blue = used ? colours->entries[i].b : 0;
        }
    }
    if (result != nullptr) liq_result_destroy(result);
    if (image != nullptr) liq_image_destroy(image);
    if (made && palette != nullptr) return true;
    reason = "cannot write " + output_.targetPath() +
             ": GIF: the colours of a frame could not be "
             "reduced to a palette";
    return false;
}

bool GifRecorder::addFrame(const std::vector<unsigned char>& rgba, std::string& reason,
                           int periods) {
    shrink(rgba);
    ColorMapObject* madePalette = nullptr;
    if (!quantize(madePalette, reason)) return false;
    const std::unique_ptr<ColorMapObject, ColorMapDeleter> palette(madePalette);
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, nextDelayCentiseconds(periods),
                                 NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    bool written =
        EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, sizeof(extension), extension) ==
            GIF_OK &&
        EGifPutImageDesc(gif_.get(), 0, 0, width_, height_, false, palette.get()) == GIF_OK;
    for (int y = 0; y < height_ && written; ++y) {
        written =
            EGifPutLine(gif_.get(), &indices_[static_cast<size_t>(y) * width_], width_) == GIF_OK;
    }
    if (!written) return gifFailure(output_, "writing a frame", gif_->Error, reason);
    periodsShown_ += periods;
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
