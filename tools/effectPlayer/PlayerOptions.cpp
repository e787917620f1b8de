#include "PlayerOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace {

constexpr int kLargestSide = 16384;

bool parseFloat(const std::string& text, float& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtof(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

std::string parseCount(const std::string& name, const std::string& text, int least, int& value) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || end != text.c_str() + text.size() || number < least ||
        number > 1000000) {
        return name + " " + text + ": not a whole number from " + std::to_string(least) +
               " to 1000000";
    }
    value = static_cast<int>(number);
    return "";
}

}  // namespace

std::string parseSize(const std::string& text, int& width, int& height) {
    static const std::regex size(R"(([1-9][0-9]{0,4})x([1-9][0-9]{0,4}))");
    std::smatch match;
    if (std::regex_match(text, match, size)) {
        width = std::stoi(match[1].str());
        height = std::stoi(match[2].str());
        if (width <= kLargestSide && height <= kLargestSide) return "";
    }
    return "--size " + text + ": not WIDTHxHEIGHT with sides from 1 to 16384";
}

std::string parseFormat(const std::string& text, int& internalFormat) {
    if (text == "rgba8") {
        internalFormat = GL_RGBA8;
    } else if (text == "rgba16f") {
        internalFormat = GL_RGBA16F;
    } else if (text == "rgba32f") {
        internalFormat = GL_RGBA32F;
    } else {
        return "--format " + text + ": not rgba8, rgba16f or rgba32f";
    }
    return "";
}

std::string parseUniform(const std::string& text, UniformValue& value) {
    static const std::regex uniform(
        R"(([A-Za-z_][A-Za-z0-9_]*)=([^,]+)(?:,([^,]+))?(?:,([^,]+))?(?:,([^,]+))?)");
    std::smatch match;
    const std::string refused =
        "--uniform " + text + ": not NAME=V or NAME=V,V[,V[,V]] with numbers V";
    if (!std::regex_match(text, match, uniform)) return refused;
    value.name = match[1].str();
    value.componentCount = 0;
    for (size_t group = 2; group < match.size() && match[group].matched; ++group) {
        if (!parseFloat(match[group].str(), value.components[value.componentCount])) return refused;
        ++value.componentCount;
    }
    return "";
}

PlayerOptionsResult parsePlayerOptions(const std::vector<std::string>& arguments) {
    PlayerOptionsResult result;
    PlayerOptions& options = result.options;
    std::string& error = result.error;
    for (size_t i = 0; i < arguments.size() && error.empty(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return result;
        }
        if (argument.rfind("--", 0) != 0) {
            if (options.programPath.empty()) {
                options.programPath = argument;
            } else {
                options.picturePaths.push_back(argument);
            }
            continue;
        }
        if (i + 1 == arguments.size()) {
            error = argument == "--size" || argument == "--passes" || argument == "--format" ||
                            argument == "--uniform" || argument == "--fps"
                        ? argument + " needs a value"
                        : "unknown option " + argument;
            break;
        }
        const std::string& value = arguments[++i];
        if (argument == "--size") {
            error = parseSize(value, options.width, options.height);
        } else if (argument == "--passes") {
            error = parseCount("--passes", value, 1, options.passes);
        } else if (argument == "--format") {
            error = parseFormat(value, options.internalFormat);
        } else if (argument == "--uniform") {
            options.uniforms.emplace_back();
            error = parseUniform(value, options.uniforms.back());
        } else if (argument == "--fps") {
            float fps = 0;
            if (!parseFloat(value, fps) || fps <= 0 || fps > 1000) {
                error = "--fps " + value + ": not a frame rate above 0 and at most 1000";
            }
            options.fps = fps;
        } else {
            error = "unknown option " + argument;
        }
    }
    if (error.empty() && options.programPath.empty()) error = "no fragment program file given";
    return result;
}

const char* playerUsage() {
    return "usage: effectPlayer FILE.frag [PICTURE ...] [options]\n"
           "Runs the fragment program on the effect framework in a window and shows each\n"
           "save of the file; pictures go to the inputs tex0, tex1, ... in order.\n"
           "  --size WxH           window and effect size (default: the first picture's,\n"
           "                       else 640x480)\n"
           "  --passes N           passes per frame (default 1)\n"
           "  --format F           rgba8 (default), rgba16f or rgba32f for every framebuffer\n"
           "  --uniform NAME=V[,V,V,V]  a float or vector uniform; repeatable\n"
           "  --fps F              the fixed clock of a headless run (default 60)\n"
           "Keys: Escape quits, space pauses and resumes, r restarts, s saves a PNG.\n";
}
