#include "CpuPaths.h"

#include <algorithm>
#include <cstring>

#include "FrameTimer.h"
#include "WaterModel.h"

namespace {

PathMeasurement cpuModel(const PathContext& context, unsigned threads) {
    waterModel::WaterModel model(context.size.width, context.size.height);
    int frame = 0;
    const auto paint = [&] {
        int x = 0, y = 0;
        pointerOnCircle(frame++, context.size, x, y);
        model.paint(x, y, 125.f / 255.f);
    };
    return {{timeFrames(context.frames, paint, [&] { model.update(threads); })}, "", -1};
}

}  // namespace

PathMeasurement cpuOneThread(const PathContext& context) {
    return cpuModel(context, 1);
}

PathMeasurement cpuAllThreads(const PathContext& context) {
    return cpuModel(context, context.threads);
}

// The copy runs over buffers as large as one update's traffic (and never under 64 MiB, so
// caches do not flatter it); a copy reads and writes each byte once.
PathMeasurement bandwidthFloor(const PathContext& context) {
    const double frameBytes = kPassBytesPerPixel * context.size.width * context.size.height;
    const size_t copyBytes =
        std::max<size_t>(static_cast<size_t>(frameBytes / 2), size_t(64) << 20);
    std::vector<unsigned char> from(copyBytes, 1), to(copyBytes, 0);
    waterModel::RowWorkers workers;
    constexpr int kBands = 1024;
    auto copyBand = [&](int first, int end) {
        const size_t begin = copyBytes * first / kBands, stop = copyBytes * end / kBands;
        std::memcpy(to.data() + begin, from.data() + begin, stop - begin);
    };
    std::vector<double> copies = timeFrames(
        context.frames, [] {}, [&] { workers.forEachBand(kBands, context.threads, copyBand); });
    for (double& ms : copies) ms *= frameBytes / (2.0 * static_cast<double>(copyBytes));
    return {{copies}, "", -1};
}
