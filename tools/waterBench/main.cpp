#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchChild.h"
#include "BenchComparison.h"
#include "BenchOptions.h"
#include "BenchPathList.h"
#include "BenchPlot.h"
#include "BenchReport.h"
#include "BenchResults.h"
#include "ChildProcess.h"
#include "GlLimits.h"
#include "ScratchFolder.h"
#include "ofEndSignals.h"
#include "ofOutputFile.h"

namespace {

constexpr int kRounds = 3;

void complain(const std::string& message) {
    std::fprintf(stderr, "waterBench: %s\n", message.c_str());
}

// What a measuring child reported.
struct ChildReport {
    std::map<std::string, Figures> rows;
    std::string failure;
    int glThreads = -1;
    std::vector<int> limits;
};

ChildReport readReport(const ChildOutcome& outcome) {
    ChildReport report;
    std::string firstError;
    std::istringstream lines(outcome.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind;
        Figures figures;
        if (kind == "ROW" && words >> name >> figures.median >> figures.min >> figures.max) {
            figures.measured = true;
            figures.peakRssMiB = outcome.peakRssMiB;
            report.rows[name] = figures;
        } else if (kind == "GLTHREADS") {
            words >> report.glThreads;
        } else if (kind == "LIMITS") {
            for (int limit = 0; words >> limit;) report.limits.push_back(limit);
        } else if (kind == "FAILED") {
            std::getline(words >> std::ws, report.failure);
        } else if (kind == "ERROR") {
            std::getline(words >> std::ws, firstError);
        }
    }
    // A child that ended without saying why most likely ended for its first error.
    if (report.failure.empty() && !outcome.ending.empty() && !firstError.empty()) {
        report.failure = firstError + " (" + outcome.ending + ")";
    }
    if (report.failure.empty()) report.failure = outcome.ending;
    return report;
}

unsigned resolvedThreads(unsigned threads) {
    if (threads != kAllThreads) return threads;
    return std::max(1u, std::thread::hardware_concurrency());
}

// The thread counts the run takes turns with, each once ("all" may be one of the numbers
// given); a single 0 when it chose none.
std::vector<unsigned> threadCounts(const BenchOptions& options) {
    if (options.threads.empty()) return {0};
    std::vector<unsigned> counts;
    for (const unsigned threads : options.threads) {
        const unsigned resolved = resolvedThreads(threads);
        if (std::find(counts.begin(), counts.end(), resolved) == counts.end()) {
            counts.push_back(resolved);
        }
    }
    return counts;
}

// One round of one path at one size and thread count, in a child of its own; a figure for
// each of the path's rows, failed ones with the reason.
std::map<std::string, Figures> measureInChild(const BenchPathInfo& path, const BenchSize& size,
                                              unsigned threads, const BenchOptions& options,
                                              const std::string& scratch) {
    std::vector<std::string> arguments = {"--child",   path.name,  "--sizes",
                                          size.name(), "--frames", std::to_string(options.frames),
                                          "--scratch", scratch};
    if (path.id == BenchPathId::kitFrameHalf)
        arguments.insert(arguments.end(), {"--resolution", options.resolution.toString()});
    std::vector<std::string> environment;
    if (threads != 0) {
        arguments.insert(arguments.end(), {"--threads", std::to_string(threads)});
        // llvmpipe reads its thread count once, when the GL loads in the child.
        environment.push_back("LP_NUM_THREADS=" + std::to_string(threads));
    }
    const ChildOutcome outcome = runThisProgram(arguments, environment);
    ChildReport report = readReport(outcome);
    if (report.failure.empty() && threads != 0 && report.glThreads > 0 &&
        report.glThreads != static_cast<int>(threads)) {
        report.failure = "llvmpipe ran " + std::to_string(report.glThreads) + " threads, not the " +
                         std::to_string(threads) + " asked for";
    }
    std::map<std::string, Figures> figures;
    for (const std::string& row : path.rows) {
        Figures& f = figures[row];
        const auto found = report.rows.find(row);
        if (report.failure.empty() && found != report.rows.end()) {
            f = found->second;
        } else {
            f.failure = report.failure.empty() ? "no figures for " + row : report.failure;
        }
        f.peakRssMiB = outcome.peakRssMiB;
    }
    return figures;
}

bool pathRuns(const BenchPathInfo& path, const BenchOptions& options) {
    if (path.id == BenchPathId::kitFrameHalf && options.resolutionGiven) return true;
    if (!options.paths.empty()) {
        return std::find(options.paths.begin(), options.paths.end(), path.name) !=
               options.paths.end();
    }
    return (options.passes || !path.withPassesOnly) && !path.namedOnly;
}

std::string progressLine(const BenchSize& size, const BenchPathInfo& path, unsigned threads,
                         int round) {
    const std::string on = threads != 0 ? " on " + std::to_string(threads) + " threads" : "";
    return size.name() + " " + path.name + on + ", round " + std::to_string(round) + " of " +
           std::to_string(kRounds) + " ...";
}

// Every path at every size and thread count. The paths take turns, round after round, so
// that a change in what else the machine is doing lands on all of them alike instead of on
// whichever ran then. Stops early when an end signal came.
BenchResults measureAll(const BenchOptions& options, const std::string& scratch) {
    BenchResults results;
    results.threadsChosen = !options.threads.empty();
    const std::vector<unsigned> counts = threadCounts(options);
    for (const BenchSize& size : options.sizes) {
        std::map<std::pair<unsigned, std::string>, std::vector<Figures>> rounds;
        for (int round = 1; round <= kRounds; ++round) {
            for (const unsigned threads : counts) {
                for (const BenchPathInfo& path : benchPaths()) {
                    if (!pathRuns(path, options)) continue;
                    complain(progressLine(size, path, threads, round));
                    for (auto& [row, figures] :
                         measureInChild(path, size, threads, options, scratch)) {
                        rounds[{threads, row}].push_back(figures);
                    }
                    if (ofGetEndSignal()) return results;
                }
            }
        }
        for (const unsigned threads : counts) {
            for (const BenchPathInfo& path : benchPaths()) {
                if (!pathRuns(path, options)) continue;
                for (const std::string& row : path.rows) {
                    results.rows.push_back(
                        {size, threads, row, combineRounds(rounds[{threads, row}])});
                }
            }
        }
    }
    return results;
}

bool anyGlPathRuns(const BenchOptions& options) {
    for (const BenchPathInfo& path : benchPaths()) {
        if (path.usesGl && pathRuns(path, options)) return true;
    }
    return false;
}

// The sizes the GL cannot hold and a thread count beyond what llvmpipe runs, refused
// before anything is measured. A GL that does not even start refuses nothing here: its
// paths then fail one by one, each with the reason.
std::string refusedBeforeTheRun(const BenchOptions& options) {
    const std::vector<unsigned> counts = threadCounts(options);
    const unsigned most =
        anyGlPathRuns(options) ? *std::max_element(counts.begin(), counts.end()) : 0;
    std::vector<std::string> environment;
    if (most != 0) environment.push_back("LP_NUM_THREADS=" + std::to_string(most));
    const ChildReport probe = readReport(runThisProgram({"--child", kGlLimitsProbe}, environment));
    if (most != 0 && probe.glThreads > 0 && probe.glThreads != static_cast<int>(most)) {
        return "--threads " + std::to_string(most) + ": llvmpipe runs " +
               std::to_string(probe.glThreads) + " threads when asked for " + std::to_string(most) +
               ", so the GL paths could not be measured on them";
    }
    if (probe.limits.size() != 5) return "";
    const GlLimits limits{probe.limits[0], probe.limits[1], probe.limits[2], probe.limits[3],
                          probe.limits[4]};
    std::string refused;
    for (const BenchSize& size : options.sizes) {
        const std::string refusal = sizeRefusal(size, limits);
        if (!refusal.empty()) refused += (refused.empty() ? "" : "; ") + refusal;
    }
    return refused;
}

// Two of the outputs on one file would leave only the one written last.
std::string sharedOutput(const BenchOptions& options) {
    const std::pair<const char*, const std::string&> outputs[] = {
        {"--json", options.json}, {"--plot", options.plot}, {"--markdown", options.markdown}};
    for (size_t i = 0; i < std::size(outputs); ++i) {
        for (size_t j = i + 1; j < std::size(outputs); ++j) {
            if (!outputs[i].second.empty() && !outputs[j].second.empty() &&
                ofIsSameFile(outputs[i].second, outputs[j].second)) {
                return std::string(outputs[i].first) + " and " + outputs[j].first + " both write " +
                       outputs[j].second;
            }
        }
    }
    return "";
}

// The files the run writes at its end, each made ready before anything is measured.
struct Outputs {
    ofOutputFile json, plot, markdown;

    bool open(const BenchOptions& options, std::string& reason) {
        const std::pair<const std::string&, ofOutputFile&> wanted[] = {
            {options.json, json}, {options.plot, plot}, {options.markdown, markdown}};
        for (const auto& [path, output] : wanted) {
            if (!path.empty() && !output.open(path, reason)) return false;
        }
        return true;
    }
};

double loadAverage() {
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

// What a reader needs to judge the figures: the command, when, and how busy the machine was.
std::string markdownPreface(const std::vector<std::string>& arguments, const std::string& started,
                            double loadAtStart) {
    // The outputs' names change no figure, and would only show where this file was made.
    std::string command = "waterBench";
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--json" || argument == "--plot" || argument == "--markdown") {
            ++i;
        } else {
            command += " " + argument;
        }
    }
    char load[96];
    std::snprintf(load, sizeof(load), "load average %.1f at the start, %.1f at the end",
                  loadAtStart, loadAverage());
    return "Made by `" + command + "`, started " + started + ", on " +
           std::to_string(std::max(1u, std::thread::hardware_concurrency())) + " threads (" + load +
           ").\n\n";
}

// Writes what the run produced, the tables as printed; false when any of it could not be
// written.
bool writeOutputs(Outputs& outputs, const BenchResults& results, const std::string& tables,
                  const std::string& preface) {
    const std::pair<ofOutputFile&, std::string> contents[] = {
        {outputs.json, outputs.json.isOpen() ? benchJson(results) : ""},
        {outputs.plot, outputs.plot.isOpen() ? benchPlot(results) : ""},
        {outputs.markdown, outputs.markdown.isOpen() ? preface + tables : ""}};
    bool written = true;
    for (const auto& [output, content] : contents) {
        if (!output.isOpen()) continue;
        std::string reason;
        std::fputs(content.c_str(), output.file());
        if (output.commit(reason)) continue;
        complain(reason);
        written = false;
    }
    return written;
}

void reportFailures(const BenchResults& results) {
    for (const ResultRow& row : results.rows) {
        if (row.figures.measured) continue;
        const std::string on = row.threads ? " on " + std::to_string(row.threads) + " threads" : "";
        complain(row.size.name() + " " + row.path + on + " failed: " + row.figures.failure);
    }
}

int runBench(const BenchOptions& options, const std::vector<std::string>& arguments) {
    const std::string started = utcNow();
    const double loadAtStart = loadAverage();
    Outputs outputs;
    ScratchFolder scratch;
    std::string reason;
    if (!outputs.open(options, reason) || !scratch.create(reason)) {
        complain(reason);
        return 1;
    }
    const std::string refused = refusedBeforeTheRun(options);
    if (!refused.empty()) {
        complain(refused);
        return 1;
    }
    std::vector<EarlierRow> earlier;
    if (!options.compareTo.empty() && !readEarlierRun(options.compareTo, earlier, reason)) {
        complain(reason);
        return 1;
    }
    BenchResults results = measureAll(options, scratch.path());
    if (!options.compareTo.empty()) compareWithEarlier(results, earlier);
    if (ofGetEndSignal()) return 128 + ofGetEndSignal();
    const std::string tables = benchTables(results);
    std::fputs(tables.c_str(), stdout);
    reportFailures(results);
    const bool written =
        writeOutputs(outputs, results, tables, markdownPreface(arguments, started, loadAtStart));
    return written && !results.anyFailed() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    BenchOptionsResult parsed = parseBenchOptions(arguments);
    if (parsed.error.empty()) parsed.error = sharedOutput(parsed.options);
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
    if (!options.childPath.empty()) return runBenchChild(options);
    // SIGINT, SIGTERM and SIGHUP end the run: each is passed on to the running child, and
    // the run stops as soon as the child has ended, leaving nothing behind.
    const ofScopedEndSignals endSignals(ofEndSignalRepeat::isPassedOn);
    return runBench(options, arguments);
}
