#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchOptions.h"
#include "BenchPaths.h"

namespace {

struct Figures {
    double median = 0, min = 0, max = 0;
    double peakRssMiB = 0;
    bool measured = false;
};

Figures summarise(std::vector<double> times) {
    Figures figures;
    if (times.empty()) return figures;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    figures.median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    figures.min = times.front();
    figures.max = times.back();
    figures.measured = true;
    return figures;
}

int runChild(const BenchOptions& options) {
    const Figures figures =
        summarise(measurePath(options.childPath, options.sizes.front(), options.frames));
    if (!figures.measured) return 1;
    std::printf("RESULT %.6f %.6f %.6f\n", figures.median, figures.min, figures.max);
    return 0;
}

// One path at one size in a fresh copy of this program: its peak resident memory is then
// that path's alone, as the kernel counts it for the child.
Figures measureInChild(const std::string& path, const BenchSize& size, int frames) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const std::string sizeText = size.name(), framesText = std::to_string(frames);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl("/proc/self/exe", "waterBench", "--child", path.c_str(), "--sizes", sizeText.c_str(),
              "--frames", framesText.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) {
        output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return {};
    Figures figures;
    const size_t at = output.find("RESULT ");
    figures.measured = WIFEXITED(status) && WEXITSTATUS(status) == 0 && at != std::string::npos &&
                       std::sscanf(output.c_str() + at, "RESULT %lf %lf %lf", &figures.median,
                                   &figures.min, &figures.max) == 3;
    figures.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    return figures;
}

using SizeFigures = std::map<std::string, Figures>;

constexpr int kRounds = 3;

// The median of the rounds' medians, the extremes of all frames, the largest peak.
Figures combineRounds(const std::vector<Figures>& rounds) {
    std::vector<double> medians;
    Figures combined;
    for (const Figures& round : rounds) {
        combined.peakRssMiB = std::max(combined.peakRssMiB, round.peakRssMiB);
        if (!round.measured) return combined;
        medians.push_back(round.median);
        combined.min = medians.size() == 1 ? round.min : std::min(combined.min, round.min);
        combined.max = std::max(combined.max, round.max);
    }
    std::sort(medians.begin(), medians.end());
    combined.median = medians[medians.size() / 2];
    combined.measured = !medians.empty();
    return combined;
}

std::string ratio(double a, double b) {
    if (b <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", a / b);
    return text;
}

void printFigures(const BenchOptions& options, const std::vector<SizeFigures>& all) {
    std::printf("| size | path | median ms | min ms | max ms | peak RSS MiB |\n");
    std::printf("|---|---|---:|---:|---:|---:|\n");
    for (size_t s = 0; s < all.size(); ++s) {
        for (const std::string& path : benchPaths()) {
            const Figures& f = all[s].at(path);
            if (!f.measured) {
                std::printf("| %s | %s | failed | | | %.1f |\n", options.sizes[s].name().c_str(),
                            path.c_str(), f.peakRssMiB);
                continue;
            }
            std::printf("| %s | %s | %.3f | %.3f | %.3f | %.1f |\n",
                        options.sizes[s].name().c_str(), path.c_str(), f.median, f.min, f.max,
                        f.peakRssMiB);
        }
    }
    std::printf(
        "\n| size | kit / raw GL (update) | kit update / best CPU | kit frame / best CPU "
        "| kit update / floor | kit update ns per pixel | RSS budget MiB |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (size_t s = 0; s < all.size(); ++s) {
        const SizeFigures& f = all[s];
        const double pixels = static_cast<double>(options.sizes[s].width) * options.sizes[s].height;
        const double bestCpu = std::min(f.at("cpu-1").median, f.at("cpu-all").median);
        const double update = f.at("kit-update").median;
        // Five float framebuffers, the window's RGBA8 colour, and 64 MiB for everything else.
        const double budget = (5 * 16 * pixels + 4 * pixels) / (1 << 20) + 64;
        std::printf("| %s | %s | %s | %s | %s | %.2f | %.0f |\n", options.sizes[s].name().c_str(),
                    ratio(update, f.at("raw-gl-update").median).c_str(),
                    ratio(update, bestCpu).c_str(),
                    ratio(f.at("kit-frame").median, bestCpu).c_str(),
                    ratio(update, f.at("floor").median).c_str(), update * 1e6 / pixels, budget);
    }
}

bool writeJson(const BenchOptions& options, const std::vector<SizeFigures>& all) {
    FILE* file = std::fopen(options.json.c_str(), "w");
    if (!file) return false;
    std::fprintf(file, "[");
    const char* separator = "\n";
    for (size_t s = 0; s < all.size(); ++s) {
        for (const std::string& path : benchPaths()) {
            const Figures& f = all[s].at(path);
            if (!f.measured) continue;
            std::fprintf(file,
                         "%s  {\"size\": \"%s\", \"path\": \"%s\", \"median_ms\": %.6f, "
                         "\"min_ms\": %.6f, \"max_ms\": %.6f, \"peak_rss_mib\": %.3f}",
                         separator, options.sizes[s].name().c_str(), path.c_str(), f.median, f.min,
                         f.max, f.peakRssMiB);
            separator = ",\n";
        }
    }
    std::fprintf(file, "\n]\n");
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const BenchOptionsResult parsed =
        parseBenchOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "waterBench: %s\n(waterBench --help lists the options)\n",
                     parsed.error.c_str());
        return 2;
    }
    const BenchOptions& options = parsed.options;
    if (options.help) {
        std::fputs(benchUsage(), stdout);
        return 0;
    }
    if (!options.childPath.empty()) return runChild(options);

    std::vector<SizeFigures> all;
    for (const BenchSize& size : options.sizes) {
        // The paths take turns, round after round, so that a change in what else the
        // machine is doing lands on all of them alike instead of on whichever ran then.
        std::map<std::string, std::vector<Figures>> rounds;
        for (int round = 1; round <= kRounds; ++round) {
            for (const std::string& path : benchPaths()) {
                std::fprintf(stderr, "waterBench: %s %s, round %d of %d ...\n", size.name().c_str(),
                             path.c_str(), round, kRounds);
                rounds[path].push_back(measureInChild(path, size, options.frames));
            }
        }
        SizeFigures figures;
        for (const auto& [path, measured] : rounds) figures[path] = combineRounds(measured);
        all.push_back(figures);
    }
    printFigures(options, all);
    if (!options.json.empty() && !writeJson(options, all)) {
        std::fprintf(stderr, "waterBench: cannot write %s\n", options.json.c_str());
        return 1;
    }
    return 0;
}
