#pragma once

#include <string>
#include <vector>

#include "BenchResults.h"

// A row of an earlier run, as its JSON file has it: 0 threads when that run chose none.
struct EarlierRow {
    std::string size, path;
    unsigned threads = 0;
    double median = 0;
};

// The measured rows of a JSON file written by an earlier run (failed rows have no median
// and are left out). False and a reason when the file cannot be read or holds no row.
bool readEarlierRun(const std::string& path, std::vector<EarlierRow>& rows, std::string& reason);

// Gives each row of this run the earlier run's median for the same size, thread count and
// path, where it has one, and marks the results as compared.
void compareWithEarlier(BenchResults& results, const std::vector<EarlierRow>& earlier);

// This run's median over the earlier one, as "0.85", or "-" without an earlier figure.
std::string ratioToEarlier(const ResultRow& row);
