#include "BenchResults.h"

#include <algorithm>
#include <utility>

#include "FrameTimer.h"

Figures summarise(std::vector<double> times) {
    Figures figures;
    if (times.empty()) return figures;
    const auto [fastest, slowest] = std::minmax_element(times.begin(), times.end());
    figures.min = *fastest;
    figures.max = *slowest;
    figures.median = median(std::move(times));
    figures.measured = true;
    return figures;
}

Figures combineRounds(const std::vector<Figures>& rounds) {
    std::vector<double> medians;
    Figures combined;
    for (const Figures& round : rounds) {
        combined.peakRssMiB = std::max(combined.peakRssMiB, round.peakRssMiB);
        if (!round.measured) {
            combined.failure = round.failure;
            return combined;
        }
        medians.push_back(round.median);
        combined.min = medians.size() == 1 ? round.min : std::min(combined.min, round.min);
        combined.max = std::max(combined.max, round.max);
    }
    if (medians.empty()) return combined;
    combined.median = median(std::move(medians));
    combined.measured = true;
    return combined;
}

const Figures* BenchResults::find(const std::string& size, unsigned threads,
                                  const std::string& path) const {
    for (const ResultRow& row : rows) {
        if (row.size.name() == size && row.threads == threads && row.path == path) {
            return &row.figures;
        }
    }
    return nullptr;
}

bool BenchResults::anyFailed() const {
    return std::any_of(rows.begin(), rows.end(),
                       [](const ResultRow& row) { return !row.figures.measured; });
}
