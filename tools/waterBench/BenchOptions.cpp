#include "BenchOptions.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "BenchPathList.h"
#include "CommandLine.h"
#include "HelpText.h"
#include "SizeArgument.h"
#include "WholeNumber.h"

namespace {

// The bench also measures sizes the GL cannot hold, to report them as failed paths, so its
// sides go beyond a window's.
constexpr int kLargestMeasuredSide = 1 << 30;

// Calls parseItem on each comma-separated item; the first error ends it.
std::string forEachItem(const std::string& text,
                        const std::function<std::string(const std::string&)>& parseItem) {
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string error = parseItem(text.substr(start, comma - start));
        if (!error.empty()) return error;
        start = comma + 1;
    }
    return "";
}

std::string parseSizes(const std::string& text, BenchOptions& options) {
    options.sizes.clear();
    return forEachItem(text, [&](const std::string& item) -> std::string {
        BenchSize size;
        if (!readSize(item, size.width, size.height, kLargestMeasuredSide))
            return "--sizes: \"" + item + "\" is not WIDTHxHEIGHT";
        options.sizes.push_back(size);
        return "";
    });
}

std::string parseFrames(const std::string& text, BenchOptions& options) {
    long long value = 0;
    const WholeNumberReading reading = readWholeNumber(text, 1, kMaxFrames, value);
    if (reading != WholeNumberReading::whole) {
        return "--frames: \"" + text + "\" " + wholeNumberReason(reading, 1, kMaxFrames);
    }
    options.frames = static_cast<int>(value);
    return "";
}

std::string parseThreads(const std::string& text, BenchOptions& options) {
    options.threads.clear();
    return forEachItem(text, [&](const std::string& item) -> std::string {
        long long value = 0;
        const auto add = [&](unsigned threads) -> std::string {
            if (std::find(options.threads.begin(), options.threads.end(), threads) !=
                options.threads.end()) {
                return "--threads: \"" + item + "\" is given twice";
            }
            options.threads.push_back(threads);
            return "";
        };
        if (item == "all") return add(kAllThreads);
        switch (readWholeNumber(item, 1, kMaxThreads, value)) {
            case WholeNumberReading::whole:
                return add(static_cast<unsigned>(value));
            case WholeNumberReading::tooLarge:
                return "--threads: \"" + item + "\" " +
                       wholeNumberReason(WholeNumberReading::tooLarge, 1, kMaxThreads);
            case WholeNumberReading::notWhole:
                break;
        }
        return "--threads: \"" + item + "\" is neither \"all\" nor a whole number of at least 1";
    });
}

std::string parsePaths(const std::string& text, BenchOptions& options) {
    options.paths.clear();
    return forEachItem(text, [&](const std::string& item) -> std::string {
        if (!findBenchPath(item)) return "--paths: unknown path \"" + item + "\"";
        options.paths.push_back(item);
        return "";
    });
}

std::string parseResolution(const std::string& text, BenchOptions& options) {
    const std::string reason = ofxWaterResolution::parse(text, options.resolution);
    if (!reason.empty()) return "--resolution: " + reason;
    options.resolutionGiven = true;
    return "";
}

std::string parseChildPath(const std::string& text, BenchOptions& options) {
    if (!findBenchPath(text) && text != kGlLimitsProbe)
        return "--child: unknown path \"" + text + "\"";
    options.childPath = text;
    return "";
}

std::string storeFileName(const std::string& name, const std::string& text, std::string& field) {
    if (text.empty()) return name + ": the file name is empty";
    field = text;
    return "";
}

void addBenchOptions(CommandLine& commandLine, BenchOptions& options) {
    commandLine.addFlag("--passes", [&options] { options.passes = true; });
    commandLine.setPositional(
        [](const std::string& argument) { return "unexpected argument \"" + argument + "\""; });
    commandLine.setUnknownOptionsTakeAValue();
    using Parser = std::string (*)(const std::string&, BenchOptions&);
    const std::pair<const char*, Parser> parsers[] = {
        {"--sizes", parseSizes}, {"--frames", parseFrames},   {"--threads", parseThreads},
        {"--paths", parsePaths}, {"--child", parseChildPath}, {"--resolution", parseResolution},
    };
    for (const auto& [name, parse] : parsers) {
        commandLine.addValue(name, [&options, parse = parse](const std::string& value) {
            return parse(value, options);
        });
    }
    const std::pair<const char*, std::string*> files[] = {{"--json", &options.json},
                                                          {"--plot", &options.plot},
                                                          {"--markdown", &options.markdown},
                                                          {"--compare-to", &options.compareTo}};
    for (const auto& [name, field] : files) {
        commandLine.addValue(name,
                             [name = std::string(name), field = field](const std::string& value) {
                                 return storeFileName(name, value, *field);
                             });
    }
    commandLine.addValue("--scratch", [&options](const std::string& value) {
        options.scratch = value;
        return std::string();
    });
}

std::string checkCombination(const BenchOptions& options) {
    if (options.childPath.empty() || options.childPath == kGlLimitsProbe) return "";
    if (options.sizes.size() != 1) return "--child measures exactly one size";
    if (options.threads.size() > 1) return "--child measures with one thread count";
    return "";
}

}  // namespace

BenchOptionsResult parseBenchOptions(const std::vector<std::string>& arguments) {
    BenchOptionsResult result;
    CommandLine commandLine;
    addBenchOptions(commandLine, result.options);
    result.error = commandLine.parse(arguments);
    result.options.help = commandLine.helpAsked();
    if (result.error.empty() && !result.options.help) {
        result.error = checkCombination(result.options);
    }
    return result;
}

namespace {

std::string pathList() {
    std::string list = "Paths:";
    for (const BenchPathInfo& path : benchPaths()) list += " " + path.name;
    return list + "\n";
}

}  // namespace

const char* benchUsage() {
    static const std::string usage =
        HelpText(12)
            .line("usage: waterBench [--sizes WxH,WxH,...] [--frames N] [--json FILE]")
            .line(
                "                  [--threads N,N,...] [--paths NAME,...] [--passes] [--plot "
                "FILE.svg]")
            .line("                  [--markdown FILE]")
            .line("Milliseconds per frame (median, min, max) of the water update through the kit,")
            .line("of update + the demo's draw, of the same passes in raw GL, of the CPU model on")
            .line("one and on all cores, and of the memory-bandwidth floor; peak resident memory")
            .line(
                "of each, measured in a process of its own; the paths take turns over three "
                "rounds.")
            .option("--sizes", {"default 640x480,1280x720,1920x1080,3840x2160"})
            .option("--frames", {"timed frames per path and size (default 30)"})
            .option("--json", {"also write the figures as a JSON list"})
            .column(14)
            .option("--threads",
                    {"run every path as a machine with N threads would (the GL through",
                     "llvmpipe's LP_NUM_THREADS, the CPU model and the floor on N threads);",
                     "\"all\" is every thread; several counts take turns in each round"})
            .option("--paths", {"only these paths (see the list below)"})
            .option("--passes", {"also time each pass of the demo's frame on its own (simulation,",
                                 "render, window draw), with the GL finished between passes"})
            .option("--resolution",
                    {"R: the ripples' field of kit-frame-half, a scale R in (0, 1]",
                     "of the picture or R pixels wide (default 0.5); also", "measures that path"})
            .option("--compare-to", {"FILE.json: each row's median over that earlier run's,",
                                     "in the table and the chart"})
            .option("--plot", {"also draw the table as an SVG chart (log scale)"})
            .option(
                "--markdown",
                {"also write the tables, with the command and the machine's load, as", "Markdown"})
            .line(
                "A failed path, a size the GL cannot hold or an output that cannot be written "
                "makes")
            .line("the run exit with status 1. --frames takes at most 100000.")
            .text(pathList())
            .usage();
    return usage.c_str();
}
