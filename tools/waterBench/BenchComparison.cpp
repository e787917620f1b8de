/*
 * Reads an earlier run's figures one text line at a time and joins them to this run's rows by
 * size, path and thread count. The reading is a plain search for keys rather than a JSON parser,
 * so it relies on each row standing on a line of its own, with one space after each colon. The
 * medians found are kept in the rows, from where ratioToEarlier turns them into text.
 */
#include "BenchComparison.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The text after `"key": ` up to the next comma or closing brace, quotes taken off.
bool field(const std::string& line, const std::string& key, std::string& value) {
    const std::string marker = "\"" + key + "\": ";
    const size_t start = line.find(marker);
    if (start == std::string::npos) return false;
    size_t from = start + marker.size();
    // A quoted value runs to the next quote, so it may hold commas and braces.
    if (from < line.size() && line[from] == '"') {
        const size_t close = line.find('"', from + 1);
        if (close == std::string::npos) return false;
        value = line.substr(from + 1, close - from - 1);
        return true;
    }
    const size_t stop = line.find_first_of(",}", from);
    value = line.substr(from, stop == std::string::npos ? std::string::npos : stop - from);
    return !value.empty();
}

// The classic locale makes "1.5" read the same whatever the global locale is. The peek refuses
// leftovers, so "1.5 ms" is no number.
bool number(const std::string& text, double& value) {
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    return static_cast<bool>(stream >> value) && stream.peek() == EOF;
}

}  // namespace

bool readEarlierRun(const std::string& path, std::vector<EarlierRow>& rows, std::string& reason) {
    std::ifstream file(path);
    if (!file) {
        reason = "--compare-to: cannot read " + path;
        return false;
    }
    rows.clear();
    for (std::string line; std::getline(file, line);) {
        EarlierRow row;
        std::string threads, median;
        // Skips the lines that are not rows, such as a lone bracket, and the rows whose median is
        // missing or not a number.
        if (!field(line, "size", row.size) || !field(line, "path", row.path) ||
            !field(line, "median_ms", median) || !number(median, row.median)) {
            continue;
        }
        double count = 0;
        // Without a readable thread count the row keeps 0, which matches only rows of this run
        // that have 0 as well.
        if (field(line, "threads", threads) && number(threads, count))
            row.threads = static_cast<unsigned>(count);
        rows.push_back(row);
    }
    if (rows.empty()) {
        reason = "--compare-to: " + path + " holds no measured row of a waterBench JSON file";
        return false;
    }
    return true;
}

void compareWithEarlier(BenchResults& results, const std::vector<EarlierRow>& earlier) {
    results.compared = true;
    for (ResultRow& row : results.rows) {
        // The search goes on after a match, so of several equal earlier rows the last one counts.
        for (const EarlierRow& then : earlier) {
            if (then.size == row.size.name() && then.path == row.path &&
                then.threads == row.threads) {
                row.earlierMedian = then.median;
            }
        }
    }
}

std::string ratioToEarlier(const ResultRow& row) {
    // The test for zero also guards the division. A median of 12 against an earlier 8 gives
    // "1.50".
    if (!row.figures.measured || row.earlierMedian <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", row.figures.median / row.earlierMedian);
    return text;
}
