#pragma once

#include <string>

#include "BenchResults.h"

// The two Markdown tables the bench prints: every row's figures, then the ratios that
// compare the paths at each size (and thread count).
std::string benchTables(const BenchResults& results);

// The rows as a JSON list, one object per row. A failed row has "error" with its reason in
// place of the timings.
std::string benchJson(const BenchResults& results);
