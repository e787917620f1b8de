/*
 * Scales a region of an RGBA picture by filtering each axis on its own. filterAxis first works out
 * which source pixels feed each output pixel, and with what weight. For each output row,
 * accumulateRow then blends the source rows named by the vertical taps into one float row, and
 * writeRow blends that row across and rounds it to bytes. The float row starts at source column
 * firstColumn, not at column 0, so both helpers subtract that offset. Colours stay multiplied by
 * alpha from accumulateRow until writeRow divides it out.
 */
#include "ofResample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// One source pixel's share of one output pixel.
struct Tap {
    int source;
    float weight;
};

// For each output pixel along one axis, its taps, normalised to sum to one. Taps are kept
// per output pixel in `taps` from `firsts[i]` to `firsts[i + 1]`.
struct AxisFilter {
    std::vector<Tap> taps;
    std::vector<size_t> firsts;
    int lowestSource = 0, highestSource = 0;
};

// Source pixel j has its centre at j + 0.5. With start 0, length 4 and 2 outputs, step and radius
// are 2 and output 0 is centred at 1: pixels -1 to 2 weigh 0.25, 0.75, 0.75 and 0.25, which sum to
// 2 and normalise to 0.125, 0.375, 0.375 and 0.125.
AxisFilter filterAxis(double start, double length, int outputs, int sourceCount) {
    AxisFilter filter;
    const double step = length / outputs;
    // With a smaller radius, an enlarged output pixel could fall between two source centres and
    // get no tap at all, leaving a sum of 0 to divide by.
    const double radius = std::max(1.0, step);
    // Starts at the far end, so that the first tap can only lower it.
    filter.lowestSource = sourceCount - 1;
    filter.firsts.reserve(static_cast<size_t>(outputs) + 1);
    for (int i = 0; i < outputs; ++i) {
        filter.firsts.push_back(filter.taps.size());
        const double centre = start + (i + 0.5) * step;
        // These bounds may take in a pixel too many at either end; the weight test in the loop
        // drops it.
        const int first = static_cast<int>(std::floor(centre - radius - 0.5));
        const int last = static_cast<int>(std::ceil(centre + radius - 0.5));
        double sum = 0;
        const size_t begin = filter.taps.size();
        for (int j = first; j <= last; ++j) {
            const double weight = 1.0 - std::abs(j + 0.5 - centre) / radius;
            if (weight <= 0) continue;
            // Pixels beyond the picture become further taps on the edge pixel, so one source may
            // appear several times and its shares add up.
            const int source = std::clamp(j, 0, sourceCount - 1);
            filter.taps.push_back({source, static_cast<float>(weight)});
            filter.lowestSource = std::min(filter.lowestSource, source);
            filter.highestSource = std::max(filter.highestSource, source);
            sum += weight;
        }
        for (size_t t = begin; t < filter.taps.size(); ++t) {
            filter.taps[t].weight = static_cast<float>(filter.taps[t].weight / sum);
        }
    }
    // The closing entry gives the last output pixel its `firsts[i + 1]`.
    filter.firsts.push_back(filter.taps.size());
    return filter;
}

// Adds one picture row, alpha-weighted, to the accumulated row over the columns in use.
void accumulateRow(const unsigned char* row, float weight, int firstColumn, int lastColumn,
                   std::vector<float>& accumulated) {
    for (int x = firstColumn; x <= lastColumn; ++x) {
        const unsigned char* pixel = row + static_cast<size_t>(x) * 4;
        float* sum = &accumulated[static_cast<size_t>(x - firstColumn) * 4];
        const float alpha = weight * pixel[3];
        sum[0] += alpha * pixel[0];
        sum[1] += alpha * pixel[1];
        sum[2] += alpha * pixel[2];
        sum[3] += alpha;
    }
}

// Holds the rounded value to 0..255 before the narrowing cast, as float sums may end slightly
// outside.
unsigned char toByte(float value) {
    return static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
}

// Filters the accumulated row across and writes one output row, undoing the alpha weight.
void writeRow(const std::vector<float>& accumulated, const AxisFilter& across, int firstColumn,
              unsigned char* out, int width) {
    for (int x = 0; x < width; ++x) {
        float sum[4] = {0, 0, 0, 0};
        for (size_t t = across.firsts[x]; t < across.firsts[x + 1]; ++t) {
            const float* in =
                &accumulated[static_cast<size_t>(across.taps[t].source - firstColumn) * 4];
            for (int c = 0; c < 4; ++c) sum[c] += across.taps[t].weight * in[c];
        }
        unsigned char* pixel = out + static_cast<size_t>(x) * 4;
        const float alpha = sum[3];
        // Half opaque red and half clear gives a red sum of 32512.5 and an alpha of 127.5: the
        // quotient is 255, so red stays full while alpha rounds to 128. An alpha of 0 writes black
        // instead of dividing by zero.
        for (int c = 0; c < 3; ++c) pixel[c] = alpha > 0 ? toByte(sum[c] / alpha) : 0;
        pixel[3] = toByte(alpha);
    }
}

}  // namespace

std::vector<unsigned char> ofResampleRgba(const unsigned char* rgba, int pictureWidth,
                                          int pictureHeight, const ofSourceRegion& region,
                                          int width, int height) {
    // Beyond this point filterAxis can divide by the output count and clamp to a source range that
    // is not empty.
    if (width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
    const AxisFilter across = filterAxis(region.x, region.width, width, pictureWidth);
    const AxisFilter down = filterAxis(region.y, region.height, height, pictureHeight);
    const int firstColumn = across.lowestSource;
    const int lastColumn = across.highestSource;
    const size_t rowBytes = static_cast<size_t>(pictureWidth) * 4;

    std::vector<unsigned char> out(static_cast<size_t>(width) * height * 4);
    std::vector<float> accumulated(static_cast<size_t>(lastColumn - firstColumn + 1) * 4);
    // Down first, one output row at a time: only one float row is ever held.
    for (int y = 0; y < height; ++y) {
        // The row is reused, so the previous output row's sums must go first.
        std::fill(accumulated.begin(), accumulated.end(), 0.f);
        for (size_t t = down.firsts[y]; t < down.firsts[y + 1]; ++t) {
            accumulateRow(rgba + down.taps[t].source * rowBytes, down.taps[t].weight, firstColumn,
                          lastColumn, accumulated);
        }
        writeRow(accumulated, across, firstColumn, &out[static_cast<size_t>(y) * width * 4], width);
    }
    return out;
}
