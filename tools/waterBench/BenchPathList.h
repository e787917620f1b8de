#pragma once

#include <string>
#include <vector>

// What the bench measures, in the order the tables list it. Each path runs in a process
// of its own and reports one row, named like the path, or several rows for its parts.
// A new path is one entry here and one measuring function in BenchPaths.cpp.
struct BenchPathInfo {
    std::string name;
    std::vector<std::string> rows;
    bool usesGl = false;
    bool withPassesOnly = false;  // measured only when the run asks for the per-pass rows
    bool namedOnly = false;       // measured only when --paths names it
};

const std::vector<BenchPathInfo>& benchPaths();
const BenchPathInfo* findBenchPath(const std::string& name);

// The child the bench starts first to learn the largest size the GL holds.
constexpr const char* kGlLimitsProbe = "gl-limits";
