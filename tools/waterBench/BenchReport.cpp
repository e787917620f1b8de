#include "BenchReport.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "BenchComparison.h"
#include "BenchPathList.h"

namespace {

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

// The (size, thread count) groups in the order the rows have them.
std::vector<std::pair<BenchSize, unsigned>> groups(const BenchResults& results) {
    std::vector<std::pair<BenchSize, unsigned>> found;
    for (const ResultRow& row : results.rows) {
        const bool known = std::any_of(found.begin(), found.end(), [&](const auto& group) {
            return group.first.name() == row.size.name() && group.second == row.threads;
        });
        if (!known) found.emplace_back(row.size, row.threads);
    }
    return found;
}

std::string figuresTable(const BenchResults& results) {
    const std::string threadsHead = results.threadsChosen ? " threads |" : "";
    const std::string threadsRule = results.threadsChosen ? "---:|" : "";
    const std::string comparedHead = results.compared ? " / earlier |" : "";
    const std::string comparedRule = results.compared ? "---:|" : "";
    std::string table = "| size |" + threadsHead +
                        " path | median ms | min ms | max ms | peak RSS MiB |" + comparedHead +
                        "\n";
    table += "|---|" + threadsRule + "---|---:|---:|---:|---:|" + comparedRule + "\n";
    for (const ResultRow& row : results.rows) {
        const Figures& f = row.figures;
        table += "| " + row.size.name() + " | ";
        if (results.threadsChosen) table += std::to_string(row.threads) + " | ";
        table += row.path + " | ";
        if (f.measured) {
            table += format("%.3f", f.median) + " | " + format("%.3f", f.min) + " | " +
                     format("%.3f", f.max);
        } else {
            table += "failed | |";
        }
        table += " | " + format("%.1f", f.peakRssMiB) + " |";
        if (results.compared) table += " " + ratioToEarlier(row) + " |";
        table += "\n";
    }
    return table;
}

// a / b, or "-" when either is missing.
std::string ratio(const Figures* a, const Figures* b) {
    if (!a || !b || !a->measured || !b->measured || b->median <= 0) return "-";
    return format("%.2f", a->median / b->median);
}

const Figures* fasterOf(const Figures* a, const Figures* b) {
    if (!a || !a->measured) return b;
    if (!b || !b->measured) return a;
    return a->median <= b->median ? a : b;
}

std::string ratiosTable(const BenchResults& results) {
    const std::string threadsHead = results.threadsChosen ? " threads |" : "";
    const std::string threadsRule = results.threadsChosen ? "---:|" : "";
    std::string table = "| size |" + threadsHead +
                        " kit / raw GL (update) | kit update / best CPU | kit frame / best CPU "
                        "| kit update / floor | kit update ns per pixel | RSS budget MiB |\n";
    table += "|---|" + threadsRule + "---:|---:|---:|---:|---:|---:|\n";
    for (const auto& [size, threads] : groups(results)) {
        const auto at = [&, size = size, threads = threads](BenchPathId path) {
            return results.find(size.name(), threads, benchPath(path).name);
        };
        const double pixels = static_cast<double>(size.width) * size.height;
        const Figures* bestCpu = fasterOf(at(BenchPathId::cpuOne), at(BenchPathId::cpuAll));
        const Figures* update = at(BenchPathId::kitUpdate);
        // Only a measured update has a figure per pixel.
        const std::string perPixel =
            update && update->measured ? format("%.2f", update->median * 1e6 / pixels) : "-";
        // Five float framebuffers, the window's RGBA8 colour, and 64 MiB for everything else.
        const double budget = (5 * 16 * pixels + 4 * pixels) / (1 << 20) + 64;
        table += "| " + size.name() + " | ";
        if (results.threadsChosen) table += std::to_string(threads) + " | ";
        table += ratio(update, at(BenchPathId::rawGlUpdate)) + " | " + ratio(update, bestCpu) +
                 " | " + ratio(at(BenchPathId::kitFrame), bestCpu) + " | " +
                 ratio(update, at(BenchPathId::floor)) + " | " + perPixel + " | " +
                 format("%.0f", budget) + " |\n";
    }
    return table;
}

std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string jsonRow(const ResultRow& row, bool withThreads) {
    const Figures& f = row.figures;
    std::string object =
        "{\"size\": " + jsonString(row.size.name()) + ", \"path\": " + jsonString(row.path);
    if (withThreads) object += ", \"threads\": " + std::to_string(row.threads);
    if (f.measured) {
        object += ", \"median_ms\": " + format("%.6f", f.median) +
                  ", \"min_ms\": " + format("%.6f", f.min) +
                  ", \"max_ms\": " + format("%.6f", f.max);
    } else {
        object += ", \"error\": " + jsonString(f.failure);
    }
    return object + ", \"peak_rss_mib\": " + format("%.3f", f.peakRssMiB) + "}";
}

}  // namespace

std::string benchTables(const BenchResults& results) {
    return figuresTable(results) + "\n" + ratiosTable(results);
}

std::string benchJson(const BenchResults& results) {
    std::string json = "[";
    const char* separator = "\n";
    for (const ResultRow& row : results.rows) {
        json += separator + std::string("  ") + jsonRow(row, results.threadsChosen);
        separator = ",\n";
    }
    return json + "\n]\n";
}
