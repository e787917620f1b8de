#pragma once

#include <string>
#include <vector>

#include "BenchOptions.h"

// One row's figures from one or more runs of its path.
struct Figures {
    double median = 0, min = 0, max = 0;
    double peakRssMiB = 0;
    bool measured = false;
    std::string failure;  // why it was not measured
};

// Median, extremes of the frames' milliseconds; unmeasured for no frames.
Figures summarise(std::vector<double> times);

// The median of the rounds' medians, the extremes of all frames, the largest peak; a
// round that failed makes the whole failed, with that round's reason.
Figures combineRounds(const std::vector<Figures>& rounds);

struct ResultRow {
    BenchSize size;
    unsigned threads = 0;  // the thread count it ran with; 0 when the run set none
    std::string path;      // the row's name
    Figures figures;
    double earlierMedian = 0;  // with --compare-to: the earlier run's median, 0 for none
};

// Everything one run measured, rows grouped by size and then thread count, in the order
// of the paths.
struct BenchResults {
    std::vector<ResultRow> rows;
    bool threadsChosen = false;  // the run asked for thread counts: the tables show them
    bool compared = false;       // compared with an earlier run: the table and chart say so

    // The row, or nullptr.
    const Figures* find(const std::string& size, unsigned threads, const std::string& path) const;
    bool anyFailed() const;
};
