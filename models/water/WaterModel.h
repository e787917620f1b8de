#pragma once

// A CPU reference for one step of the water effect, written from the math of the
// ripple simulation and the refraction render rather than from the fragment programs,
// so that tests can compare what the GPU produced with an independent answer.
//
// Arithmetic is single precision throughout and follows the order a GPU evaluates the
// programs in, so that the remaining differences to the GPU come only from the GPU's own
// rounding (fused multiply-adds, reduced-precision filter weights):
// - simulation: sum = 0; sum += left; sum += right; sum += next row (y + 1);
//   sum += previous row (y - 1); new = (sum / 2 - previous) * damping;
// - linear filtering: two horizontal lerps, then one vertical, lerp(p, q, t) = p + (q - p) * t;
// - blending (source alpha, one minus source alpha, for colour and alpha alike):
//   out = src * src.a + dst * (1 - src.a), the two products formed first, then added.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace waterModel {

using Rgba = std::array<float, 4>;

// Four float channels per texel, texel row 0 first, like a float framebuffer read back.
class RgbaImage {
public:
    RgbaImage() = default;
    RgbaImage(int width, int height, Rgba fill = {0.0f, 0.0f, 0.0f, 0.0f});
    // Takes width * height * 4 floats; throws std::invalid_argument on any other count.
    RgbaImage(int width, int height, std::vector<float> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    float* at(int x, int y) { return &pixels_[index(x, y)]; }
    const float* at(int x, int y) const { return &pixels_[index(x, y)]; }
    // Reads like a clamp-to-edge texture fetch at a texel centre.
    const float* clampedAt(int x, int y) const;
    void fill(const Rgba& value);
    const std::vector<float>& pixels() const { return pixels_; }

    bool operator==(const RgbaImage& other) const;
    bool operator!=(const RgbaImage& other) const { return !(*this == other); }

private:
    std::size_t index(int x, int y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(x)) *
               4;
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<float> pixels_;
};

// GL_LINEAR on a clamp-to-edge rectangle texture at unnormalised coordinates (u, v), where
// texel centres sit at x + 0.5.
Rgba sampleBilinear(const RgbaImage& image, float u, float v);

// Splits rows of work across a set of threads that lives as long as the pool, so that a
// caller stepping the model every frame creates no thread and allocates nothing per call.
class RowWorkers {
public:
    RowWorkers() = default;
    ~RowWorkers();
    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    // Runs work(firstRow, endRow) over contiguous bands covering [0, rows), one band per
    // thread, the calling thread taking the first band; returns once every band is done.
    template <typename Work>
    void forEachBand(int rows, unsigned threads, Work& work) {
        run(rows, threads, &work,
            [](void* context, int first, int end) { (*static_cast<Work*>(context))(first, end); });
    }

private:
    using BandFunction = void (*)(void* context, int firstRow, int endRow);

    void run(int rows, unsigned threads, void* context, BandFunction function);
    void ensureWorkers(std::size_t count);
    void workerLoop(std::size_t workerIndex, unsigned long long seenGeneration);
    static std::pair<int, int> band(int rows, unsigned bands, unsigned bandIndex);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    unsigned long long generation_ = 0;
    bool stopping_ = false;
    unsigned activeBands_ = 0;
    unsigned pendingBands_ = 0;
    int rows_ = 0;
    void* context_ = nullptr;
    BandFunction function_ = nullptr;
};

// The state of the water effect after its picture is loaded, and its update.
class WaterModel {
public:
    static constexpr float kDamping = 0.995f;

    // Every field opaque black, as right after loading a fully transparent picture.
    WaterModel(int width, int height);
    WaterModel(const WaterModel&) = delete;
    WaterModel& operator=(const WaterModel&) = delete;

    // Sizes the model to the picture and returns it to the freshly loaded state: both pair
    // buffers and inputs 1 and 2 opaque black, source P0, destination P1, and input 0 the
    // picture drawn over opaque black with alpha blending and a white draw colour.
    void loadPicture(const RgbaImage& picture);
    // The same with a height field of its own size: the pair and input 1 are fieldWidth x
    // fieldHeight, and the render reads the heights with linear filtering at each picture
    // texel's centre and its four neighbours, every coordinate scaled by field size over
    // picture size, (x + 0.5 + dx) * fieldWidth / width.
    void loadPicture(const RgbaImage& picture, int fieldWidth, int fieldHeight);

    // Opaque paint of the given height into the current height field, at field texel (x, y);
    // outside the field it changes nothing, as painting outside the framebuffer does.
    void paint(int x, int y, float height);

    // The factor every step takes the new field by; kDamping unless set.
    void setDamping(float damping) { damping_ = damping; }

    // Simulation into input 1, copy into the destination, render into input 2, swap.
    // threads = 0 uses every hardware thread; results do not depend on the thread count.
    void update(unsigned threads = 1);

    // The render stage on its own, from the current input 0 and input 1, so tests can
    // probe the refraction with a bounce map of their choosing.
    void render(unsigned threads = 1);

    int width() const { return width_; }
    int height() const { return height_; }
    int fieldWidth() const { return fieldWidth_; }
    int fieldHeight() const { return fieldHeight_; }

    RgbaImage& source() { return pair_[sourceIndex_]; }
    RgbaImage& destination() { return pair_[destinationIndex_]; }
    RgbaImage& picture() { return inputs_[0]; }
    RgbaImage& bounce() { return inputs_[1]; }
    RgbaImage& rendered() { return inputs_[2]; }
    const RgbaImage& source() const { return pair_[sourceIndex_]; }
    const RgbaImage& destination() const { return pair_[destinationIndex_]; }
    const RgbaImage& picture() const { return inputs_[0]; }
    const RgbaImage& bounce() const { return inputs_[1]; }
    const RgbaImage& rendered() const { return inputs_[2]; }

    // P0 and P1, the pair's first and second framebuffers.
    const RgbaImage& pairBuffer(int index) const { return pair_.at(index); }
    // 0 when P0 is the source, 1 when P1 is.
    int sourceIndex() const { return sourceIndex_; }

private:
    void resetToBlack(int width, int height, int fieldWidth, int fieldHeight);
    bool fieldIsPictureSized() const { return fieldWidth_ == width_ && fieldHeight_ == height_; }
    void simulateRows(int firstRow, int endRow);
    void copyRows(int firstRow, int endRow);
    void renderRows(int firstRow, int endRow);
    template <typename HeightAt>
    void renderRowsWith(int firstRow, int endRow, const HeightAt& heightAt);
    void swap();
    static unsigned threadCount(unsigned requested);

    int width_ = 0;
    int height_ = 0;
    int fieldWidth_ = 0;
    int fieldHeight_ = 0;
    std::array<RgbaImage, 2> pair_;
    std::array<RgbaImage, 3> inputs_;
    int sourceIndex_ = 0;
    int destinationIndex_ = 1;
    int swapCount_ = 0;
    float damping_ = kDamping;
    RowWorkers workers_;
};

}  // namespace waterModel
