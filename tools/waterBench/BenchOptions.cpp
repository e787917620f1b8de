#include "BenchOptions.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

#include "BenchPathList.h"

namespace {

enum class Number { fine, malformed, tooLarge };

// A whole number of at least 1; digits beyond what a long long holds count as too large.
Number parseNumber(const std::string& text, long long largest, long long& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || stop != end || text[0] == '-') return Number::malformed;
    if (error == std::errc::result_out_of_range) return Number::tooLarge;
    if (error != std::errc() || value < 1) return Number::malformed;
    return value > largest ? Number::tooLarge : Number::fine;
}

bool parseSide(const std::string& text, int& side) {
    long long value = 0;
    if (parseNumber(text, 1 << 30, value) != Number::fine) return false;
    side = static_cast<int>(value);
    return true;
}

bool parseSize(const std::string& text, BenchSize& size) {
    const size_t x = text.find('x');
    return x != std::string::npos && parseSide(text.substr(0, x), size.width) &&
           parseSide(text.substr(x + 1), size.height);
}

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
        if (!parseSize(item, size)) return "--sizes: \"" + item + "\" is not WIDTHxHEIGHT";
        options.sizes.push_back(size);
        return "";
    });
}

std::string parseFrames(const std::string& text, BenchOptions& options) {
    long long value = 0;
    switch (parseNumber(text, kMaxFrames, value)) {
        case Number::fine:
            options.frames = static_cast<int>(value);
            return "";
        case Number::tooLarge:
            return "--frames: \"" + text + "\" is too large (at most " +
                   std::to_string(kMaxFrames) + ")";
        case Number::malformed:
            break;
    }
    return "--frames: \"" + text + "\" is not a whole number of at least 1";
}

std::string parseThreads(const std::string& text, BenchOptions& options) {
    options.threads.clear();
    return forEachItem(text, [&](const std::string& item) -> std::string {
        long long value = 0;
        if (item == "all") {
            options.threads.push_back(kAllThreads);
            return "";
        }
        switch (parseNumber(item, kMaxThreads, value)) {
            case Number::fine:
                options.threads.push_back(static_cast<unsigned>(value));
                return "";
            case Number::tooLarge:
                return "--threads: \"" + item + "\" is too large (at most " +
                       std::to_string(kMaxThreads) + ")";
            case Number::malformed:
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

std::string parseValue(const std::string& name, const std::string& value, BenchOptions& options) {
    using Parser = std::function<std::string(const std::string&, BenchOptions&)>;
    static const std::map<std::string, Parser> parsers = {
        {"--sizes", parseSizes},
        {"--frames", parseFrames},
        {"--threads", parseThreads},
        {"--paths", parsePaths},
        {"--json",
         [](const std::string& v, BenchOptions& o) { return storeFileName("--json", v, o.json); }},
        {"--plot",
         [](const std::string& v, BenchOptions& o) { return storeFileName("--plot", v, o.plot); }},
        {"--markdown", [](const std::string& v,
                          BenchOptions& o) { return storeFileName("--markdown", v, o.markdown); }},
        {"--child", parseChildPath},
        {"--scratch",
         [](const std::string& v, BenchOptions& o) {
             o.scratch = v;
             return std::string();
         }},
    };
    const auto parser = parsers.find(name);
    if (parser == parsers.end()) return "unknown option \"" + name + "\"";
    return parser->second(value, options);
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
    for (size_t i = 0; i < arguments.size() && result.error.empty(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            result.options.help = true;
            return result;
        }
        if (name == "--passes") {
            result.options.passes = true;
        } else if (name.rfind("--", 0) != 0) {
            result.error = "unexpected argument \"" + name + "\"";
        } else if (i + 1 == arguments.size()) {
            result.error = name + " needs a value";
        } else {
            result.error = parseValue(name, arguments[++i], result.options);
        }
    }
    if (result.error.empty()) result.error = checkCombination(result.options);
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
        "usage: waterBench [--sizes WxH,WxH,...] [--frames N] [--json FILE]\n"
        "                  [--threads N,N,...] [--paths NAME,...] [--passes] [--plot FILE.svg]\n"
        "                  [--markdown FILE]\n"
        "Milliseconds per frame (median, min, max) of the water update through the kit,\n"
        "of update + the demo's draw, of the same passes in raw GL, of the CPU model on\n"
        "one and on all cores, and of the memory-bandwidth floor; peak resident memory\n"
        "of each, measured in a process of its own; the paths take turns over three rounds.\n"
        "  --sizes   default 640x480,1280x720,1920x1080,3840x2160\n"
        "  --frames  timed frames per path and size (default 30)\n"
        "  --json    also write the figures as a JSON list\n"
        "  --threads   run every path as a machine with N threads would (the GL through\n"
        "              llvmpipe's LP_NUM_THREADS, the CPU model and the floor on N threads);\n"
        "              \"all\" is every thread; several counts take turns in each round\n"
        "  --paths     only these paths (see the list below)\n"
        "  --passes    also time each pass of the demo's frame on its own (simulation,\n"
        "              copy, render, window draw), with the GL finished between passes\n"
        "  --plot      also draw the table as an SVG chart (log scale)\n"
        "  --markdown  also write the tables, with the command and the machine's load, as\n"
        "              Markdown\n"
        "A failed path, a size the GL cannot hold or an output that cannot be written makes\n"
        "the run exit with status 1. --frames takes at most 100000.\n" +
        pathList();
    return usage.c_str();
}
