#pragma once

#include <string>
#include <vector>

// Each path the bench measures, as the code that measures it and the ratios refer to it.
enum class BenchPathId {
    kitUpdate,
    kitFrame,
    rawGlUpdate,
    cpuOne,
    cpuAll,
    floor,
    kitPasses,
    kitFrameCover,
    kitFrameHalf,
};

// What the bench measures, in the order the tables list it. Each path runs in a process
// of its own and reports one row, named like the path, or several rows for its parts.
// This is the one place that names the paths: a new path is an id, one entry here and its
// case in measurePath (BenchPaths.cpp).
struct BenchPathInfo {
    BenchPathId id;
    std::string name;
    std::vector<std::string> rows;
    const char* colour;  // of its bars in the chart: related paths share a colour
    bool usesGl = false;
    bool withPassesOnly = false;  // measured only when the run asks for the per-pass rows
    bool namedOnly = false;       // measured only when --paths names it
};

const std::vector<BenchPathInfo>& benchPaths();
const BenchPathInfo* findBenchPath(const std::string& name);
const BenchPathInfo& benchPath(BenchPathId id);
// The path that reports the row, or nullptr.
const BenchPathInfo* findPathOfRow(const std::string& row);

// The child the bench starts first to learn the largest size the GL holds.
constexpr const char* kGlLimitsProbe = "gl-limits";
