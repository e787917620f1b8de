/*
 * Computes a water ripple and the refracted picture seen through it, on the CPU, row by row. A
 * step reads the current and previous height fields from a pair of buffers, writes the new field
 * into the bounce image, blends that into the destination buffer and draws the picture shifted by
 * the slopes of the bounce image. The order matters: the simulation needs the old destination
 * before the copy overwrites it, and the render needs the finished bounce image. Each stage is
 * split into bands of rows run by a pool of threads, and a stage ends before the next begins.
 */
#include "WaterModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace waterModel {

namespace {

constexpr Rgba kOpaqueBlack = {0.0f, 0.0f, 0.0f, 1.0f};

// The sign check comes before the casts because a negative int would become a huge size_t.
// Widening before the product keeps 50000 x 50000 from overflowing an int where size_t has 64
// bits.
std::size_t texelCount(int width, int height) {
    if (width < 0 || height < 0) {
        throw std::invalid_argument("image size must not be negative: " + std::to_string(width) +
                                    " x " + std::to_string(height));
    }
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) applies to alpha as well as colour, so a
// translucent source leaves a target that is no longer opaque.
void blendSourceAlpha(const float* source, float* target) {
    const float alpha = source[3];
    const float keep = 1.0f - alpha;
    // Half-transparent paint over an opaque target gives alpha 0.5 * 0.5 + 1 * 0.5 = 0.75.
    for (int c = 0; c < 4; ++c) {
        target[c] = source[c] * alpha + target[c] * keep;
    }
}

float lerp(float from, float to, float t) {
    return from + (to - from) * t;
}

// For a size of at least 1, both indices lie inside the image and the weight is at least 0 and
// below 1.
struct FilterTaps {
    int first;
    int second;
    float weightOfSecond;
};

// Clamping the coordinate into [0.5, size - 0.5] is what clamp-to-edge amounts to for linear
// filtering, and it keeps huge or NaN displacements (fmax picks the number) from overflowing
// the integer conversion.
FilterTaps filterTaps(float coordinate, int size) {
    // With size 4, coordinate 2.75 lies 2.25 past the first centre: taps 2 and 3, weight 0.25.
    // Coordinate 9 is clamped to 3.5, so both taps are 3 and the weight is 0.
    const float clamped = std::fmin(std::fmax(coordinate, 0.5f), static_cast<float>(size) - 0.5f);
    const float fromFirstCentre = clamped - 0.5f;
    const float first = std::floor(fromFirstCentre);
    const int firstIndex = static_cast<int>(first);
    return {firstIndex, std::min(firstIndex + 1, size - 1), fromFirstCentre - first};
}

}  // namespace

RgbaImage::RgbaImage(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(texelCount(width, height) * 4) {
    this->fill(fill);
}

RgbaImage::RgbaImage(int width, int height, std::vector<float> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    // The check reads the member because the parameter of nearly the same name has already been
    // moved from.
    if (pixels_.size() != texelCount(width, height) * 4) {
        throw std::invalid_argument("expected " + std::to_string(texelCount(width, height) * 4) +
                                    " floats for a " + std::to_string(width) + " x " +
                                    std::to_string(height) + " image, got " +
                                    std::to_string(pixels_.size()));
    }
}

// Needs an image with at least one texel, since std::clamp requires its upper bound not to lie
// below its lower one.
const float* RgbaImage::clampedAt(int x, int y) const {
    return at(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
}

void RgbaImage::fill(const Rgba& value) {
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        std::copy(value.begin(), value.end(), pixels_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Compares floats exactly, without a tolerance; an image holding a NaN is not equal even to
// itself.
bool RgbaImage::operator==(const RgbaImage& other) const {
    return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
}

Rgba sampleBilinear(const RgbaImage& image, float u, float v) {
    const FilterTaps column = filterTaps(u, image.width());
    const FilterTaps row = filterTaps(v, image.height());
    const float* topLeft = image.at(column.first, row.first);
    const float* topRight = image.at(column.second, row.first);
    const float* bottomLeft = image.at(column.first, row.second);
    const float* bottomRight = image.at(column.second, row.second);
    Rgba result{};
    for (int c = 0; c < 4; ++c) {
        const float top = lerp(topLeft[c], topRight[c], column.weightOfSecond);
        const float bottom = lerp(bottomLeft[c], bottomRight[c], column.weightOfSecond);
        result[c] = lerp(top, bottom, row.weightOfSecond);
    }
    return result;
}

// The flag is set under the mutex so that a worker about to sleep cannot miss it. The joins come
// before the members are destroyed, as the workers still use the mutex and the condition variables
// while they leave.
RowWorkers::~RowWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

// Neighbouring bands share a boundary, so no row is lost or done twice: 10 rows in 4 bands split
// at 0, 2, 5, 7 and 10. The product is formed in long long so that many rows times a high index
// cannot overflow.
std::pair<int, int> RowWorkers::band(int rows, unsigned bands, unsigned bandIndex) {
    const auto boundary = [rows, bands](unsigned index) {
        return static_cast<int>(static_cast<long long>(rows) * index / bands);
    };
    return {boundary(bandIndex), boundary(bandIndex + 1)};
}

// The members hold one job at a time, so calls must not overlap and the work must not call back
// into the same pool. The context may live on the caller's stack because this returns after the
// last band is done.
void RowWorkers::run(int rows, unsigned threads, void* context, BandFunction function) {
    if (rows <= 0) {
        return;
    }
    // No more bands than rows, so none is empty: 3 rows on 8 threads make 3 bands. A request for 0
    // threads counts as 1.
    const unsigned bands = std::min(std::max(threads, 1u), static_cast<unsigned>(rows));
    if (bands == 1) {
        function(context, 0, rows);
        return;
    }
    ensureWorkers(bands - 1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        context_ = context;
        function_ = function;
        rows_ = rows;
        activeBands_ = bands;
        // The caller's own band is not counted; the wait below is for the workers alone.
        pendingBands_ = bands - 1;
        ++generation_;
    }
    wake_.notify_all();
    const auto [first, end] = band(rows, bands, 0);
    function(context, first, end);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pendingBands_ == 0; });
}

// The pool grows to the widest job asked for and keeps its threads, so later jobs may leave some
// of them idle.
void RowWorkers::ensureWorkers(std::size_t count) {
    // Called only between jobs, so the generation handed over is the one a new worker must
    // wait past; reading it inside the new thread could miss a job posted meanwhile.
    while (workers_.size() < count) {
        workers_.emplace_back(&RowWorkers::workerLoop, this, workers_.size(), generation_);
    }
}

void RowWorkers::workerLoop(std::size_t workerIndex, unsigned long long seenGeneration) {
    const unsigned bandIndex = static_cast<unsigned>(workerIndex) + 1;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The generation tells a new job from a spurious wake-up and from the job just finished.
        // An idle worker may sleep through several jobs, but one with a band cannot, as run waits
        // for it.
        wake_.wait(lock, [&] { return stopping_ || generation_ != seenGeneration; });
        if (stopping_) {
            return;
        }
        seenGeneration = generation_;
        // A worker beyond this job's bands was not counted in pendingBands_, so it must go back to
        // waiting without lowering it.
        if (bandIndex >= activeBands_) {
            continue;
        }
        const auto [first, end] = band(rows_, activeBands_, bandIndex);
        // The job is copied while the lock is held, then run without it so that the bands work in
        // parallel.
        void* const context = context_;
        const BandFunction function = function_;
        lock.unlock();
        function(context, first, end);
        lock.lock();
        if (--pendingBands_ == 0) {
            done_.notify_one();
        }
    }
}

WaterModel::WaterModel(int width, int height) {
    resetToBlack(width, height, width, height);
}

void WaterModel::loadPicture(const RgbaImage& picture) {
    loadPicture(picture, picture.width(), picture.height());
}

void WaterModel::loadPicture(const RgbaImage& picture, int fieldWidth, int fieldHeight) {
    // The reset replaces the model's images before the picture is read, so the picture must not be
    // one of them.
    resetToBlack(picture.width(), picture.height(), fieldWidth, fieldHeight);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            blendSourceAlpha(picture.at(x, y), inputs_[0].at(x, y));
        }
    }
}

// Overwrites the texel without blending. It writes to the source, which the next update reads as
// its current field.
void WaterModel::paint(int x, int y, float height) {
    if (x < 0 || y < 0 || x >= fieldWidth_ || y >= fieldHeight_) {
        return;
    }
    const Rgba opaqueHeight = {height, height, height, 1.0f};
    std::copy(opaqueHeight.begin(), opaqueHeight.end(), source().at(x, y));
}

void WaterModel::update(unsigned threads) {
    const unsigned bands = threadCount(threads);
    auto simulate = [this](int first, int end) { simulateRows(first, end); };
    // Reads both buffers of the pair and writes the bounce image alone; it must finish first,
    // because the destination still holds the previous field.
    workers_.forEachBand(fieldHeight_, bands, simulate);
    if (fieldIsPictureSized()) {
        // The copy writes only the destination and the render reads only inputs 0 and 1, so
        // both can share one pass over the rows once the whole new field exists.
        auto copyAndRender = [this](int first, int end) {
            copyRows(first, end);
            renderRows(first, end);
        };
        workers_.forEachBand(height_, bands, copyAndRender);
    } else {
        auto copy = [this](int first, int end) { copyRows(first, end); };
        workers_.forEachBand(fieldHeight_, bands, copy);
        // The field and the picture may differ in rows, so the two stages cannot share bands. The
        // count passed on is already resolved and not 0.
        render(bands);
    }
    swap();
}

void WaterModel::render(unsigned threads) {
    auto renderBand = [this](int first, int end) { renderRows(first, end); };
    workers_.forEachBand(height_, threadCount(threads), renderBand);
}

void WaterModel::resetToBlack(int width, int height, int fieldWidth, int fieldHeight) {
    width_ = width;
    height_ = height;
    fieldWidth_ = fieldWidth;
    fieldHeight_ = fieldHeight;
    for (RgbaImage& buffer : pair_) {
        buffer = RgbaImage(fieldWidth, fieldHeight, kOpaqueBlack);
    }
    for (RgbaImage& input : inputs_) {
        input = RgbaImage(width, height, kOpaqueBlack);
    }
    // The loop above made this one picture-sized as well; it holds heights, so it takes the
    // field's size.
    inputs_[1] = RgbaImage(fieldWidth, fieldHeight, kOpaqueBlack);
    // The pair sets its roles by one swap with the counter reset on both sides of it.
    swapCount_ = 0;
    swap();
    swapCount_ = 0;
}

void WaterModel::simulateRows(int firstRow, int endRow) {
    const RgbaImage& current = source();
    const RgbaImage& previous = destination();
    RgbaImage& next = bounce();
    for (int y = firstRow; y < endRow; ++y) {
        for (int x = 0; x < fieldWidth_; ++x) {
            // At an edge the missing neighbour is the texel itself.
            const float* neighbours[] = {current.clampedAt(x - 1, y), current.clampedAt(x + 1, y),
                                         current.clampedAt(x, y + 1), current.clampedAt(x, y - 1)};
            const float* before = previous.at(x, y);
            float* out = next.at(x, y);
            for (int c = 0; c < 3; ++c) {
                float sum = 0.0f;
                for (const float* neighbour : neighbours) {
                    sum += neighbour[c];
                }
                // One neighbour at 1, the others and the previous height at 0, gives 0.5 * 0.995 =
                // 0.4975 with the default damping.
                out[c] = (sum / 2.0f - before[c]) * damping_;
            }
            // Alpha 1 makes the blend in copyRows replace the old field instead of mixing with it.
            out[3] = 1.0f;
        }
    }
}

void WaterModel::copyRows(int firstRow, int endRow) {
    // Input 1 is drawn with a white draw colour, so each texel reaches the blender unchanged.
    RgbaImage& target = destination();
    for (int y = firstRow; y < endRow; ++y) {
        for (int x = 0; x < fieldWidth_; ++x) {
            blendSourceAlpha(bounce().at(x, y), target.at(x, y));
        }
    }
}

void WaterModel::renderRows(int firstRow, int endRow) {
    const RgbaImage& heights = bounce();
    if (fieldIsPictureSized()) {
        // Every height is read at a texel centre of the field.
        renderRowsWith(firstRow, endRow, [&heights](int x, int y, int dx, int dy) {
            return heights.clampedAt(x + dx, y + dy)[0];
        });
        return;
    }
    // A field 100 wide under a picture 200 wide has scale 0.5: texel 10 reads its right neighbour
    // at (10.5 + 1) * 0.5 = 5.75.
    const float scaleX = static_cast<float>(fieldWidth_) / static_cast<float>(width_);
    const float scaleY = static_cast<float>(fieldHeight_) / static_cast<float>(height_);
    renderRowsWith(firstRow, endRow, [&heights, scaleX, scaleY](int x, int y, int dx, int dy) {
        const float u = ((static_cast<float>(x) + 0.5f) + static_cast<float>(dx)) * scaleX;
        const float v = ((static_cast<float>(y) + 0.5f) + static_cast<float>(dy)) * scaleY;
        return sampleBilinear(heights, u, v)[0];
    });
}

// heightAt(x, y, dx, dy): the red height that picture texel (x, y) reads dx, dy texels away.
template <typename HeightAt>
void WaterModel::renderRowsWith(int firstRow, int endRow, const HeightAt& heightAt) {
    for (int y = firstRow; y < endRow; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Slopes serve directly as distances in picture texels: 0.3 on the left and 0.1 on the
            // right move the sample 0.2 to the right. Level water shows the picture texel itself.
            const float offsetX = heightAt(x, y, -1, 0) - heightAt(x, y, 1, 0);
            const float offsetY = heightAt(x, y, 0, -1) - heightAt(x, y, 0, 1);
            Rgba pixel = sampleBilinear(picture(), (static_cast<float>(x) + 0.5f) + offsetX,
                                        (static_cast<float>(y) + 0.5f) + offsetY);
            // The horizontal slope also lightens or darkens the colour; alpha stays as sampled.
            for (int c = 0; c < 3; ++c) {
                pixel[c] += offsetX;
            }
            // Input 2 is cleared to transparent black before the program's output is blended in.
            float* out = rendered().at(x, y);
            // Over zeros the blend leaves colour times alpha, and alpha squared: 0.75 becomes
            // 0.5625.
            std::fill(out, out + 4, 0.0f);
            blendSourceAlpha(pixel.data(), out);
        }
    }
}

// A count of 0 gives source 0 and destination 1, a count of 1 the reverse. As resetToBlack puts
// the count back to 0, the first swap after it keeps the same roles, and they alternate from the
// second on.
void WaterModel::swap() {
    sourceIndex_ = swapCount_ % 2;
    ++swapCount_;
    destinationIndex_ = swapCount_ % 2;
}

unsigned WaterModel::threadCount(unsigned requested) {
    if (requested != 0) {
        return requested;
    }
    // hardware_concurrency may return 0 when the number is not known.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace waterModel
