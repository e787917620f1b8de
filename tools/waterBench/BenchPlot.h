#pragma once

#include <string>

#include "BenchResults.h"

// The figures table as an SVG chart: for each size (and thread count) a group of
// horizontal bars, one per row, as long as the median on a logarithmic millisecond axis,
// with a whisker from the fastest to the slowest frame and the median written beside it.
// A failed row shows "failed" in place of its bar.
std::string benchPlot(const BenchResults& results);
