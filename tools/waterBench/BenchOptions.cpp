#include "BenchOptions.h"

#include <algorithm>
#include <charconv>

namespace {

bool parsePositive(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value > 0;
}

bool parseSize(const std::string& text, BenchSize& size) {
    const size_t x = text.find('x');
    return x != std::string::npos && parsePositive(text.substr(0, x), size.width) &&
           parsePositive(text.substr(x + 1), size.height);
}

std::string parseSizes(const std::string& text, BenchOptions& options) {
    options.sizes.clear();
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        BenchSize size;
        const std::string item = text.substr(start, comma - start);
        if (!parseSize(item, size)) return "--sizes: \"" + item + "\" is not WIDTHxHEIGHT";
        options.sizes.push_back(size);
        start = comma + 1;
    }
    return "";
}

std::string parseChildPath(const std::string& text, BenchOptions& options) {
    const auto& paths = benchPaths();
    if (std::find(paths.begin(), paths.end(), text) == paths.end()) {
        return "--child: unknown path \"" + text + "\"";
    }
    options.childPath = text;
    return "";
}

std::string parseValue(const std::string& name, const std::string& value, BenchOptions& options) {
    if (name == "--sizes") return parseSizes(value, options);
    if (name == "--frames") {
        return parsePositive(value, options.frames)
                   ? ""
                   : "--frames: \"" + value + "\" is not a whole number of at least 1";
    }
    if (name == "--json") {
        options.json = value;
        return "";
    }
    if (name == "--child") return parseChildPath(value, options);
    return "unknown option \"" + name + "\"";
}

}  // namespace

const std::vector<std::string>& benchPaths() {
    static const std::vector<std::string> paths = {"kit-update", "kit-frame", "raw-gl-update",
                                                   "cpu-1",      "cpu-all",   "floor"};
    return paths;
}

BenchOptionsResult parseBenchOptions(const std::vector<std::string>& arguments) {
    BenchOptionsResult result;
    for (size_t i = 0; i < arguments.size() && result.error.empty(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            result.options.help = true;
            return result;
        }
        if (name.rfind("--", 0) != 0) {
            result.error = "unexpected argument \"" + name + "\"";
        } else if (i + 1 == arguments.size()) {
            result.error = name + " needs a value";
        } else {
            result.error = parseValue(name, arguments[++i], result.options);
        }
    }
    if (!result.options.childPath.empty() && result.options.sizes.size() != 1) {
        result.error = "--child measures exactly one size";
    }
    return result;
}

const char* benchUsage() {
    return "usage: waterBench [--sizes WxH,WxH,...] [--frames N] [--json FILE]\n"
           "Milliseconds per frame (median, min, max) of the water update through the kit,\n"
           "of update + the demo's draw, of the same passes in raw GL, of the CPU model on\n"
           "one and on all cores, and of the memory-bandwidth floor; peak resident memory\n"
           "of each, measured in a process of its own; the paths take turns over three rounds.\n"
           "  --sizes   default 640x480,1280x720,1920x1080,3840x2160\n"
           "  --frames  timed frames per path and size (default 30)\n"
           "  --json    also write the figures as a JSON list\n";
}
