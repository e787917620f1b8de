#include "InputList.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "ofToString.h"

namespace {

// The uniforms each format sets itself, which are not the user's to give.
bool isBuiltIn(KelvraProgramFormat format, const std::string& name) {
    static const std::regex framework(R"(backbuffer|tex\d|size\d?|time|resolution|mouse|frame)");
    static const std::regex glslViewer(
        R"(u_(time|delta|resolution|mouse|frame|date|tex\d+(Resolution)?|buffer\d+|doubleBuffer\d+))");
    switch (format) {
        case KelvraProgramFormat::Framework:
        case KelvraProgramFormat::ModernGlsl:
            return std::regex_match(name, framework);
        case KelvraProgramFormat::GlslViewer:
            return std::regex_match(name, glslViewer);
        case KelvraProgramFormat::Shadertoy:
        case KelvraProgramFormat::Isf:
            return false;
    }
    return false;
}

std::string components(const KelvraParameter::Components& values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "" : ",") + ofToString(values[static_cast<size_t>(i)]);
    return text;
}

std::string describe(const KelvraParameter& parameter) {
    std::string line = parameter.name + "  " +
                       KelvraParameters::typeName(parameter.type, parameter.componentCount);
    line += "  default " + components(parameter.defaultValue, parameter.componentCount);
    if (parameter.hasRange) {
        line += "  range " + components(parameter.minimum, parameter.componentCount) + " to " +
                components(parameter.maximum, parameter.componentCount);
    }
    if (!parameter.values.empty()) {
        line += "  values";
        for (size_t i = 0; i < parameter.values.size(); ++i) {
            line += " " + std::to_string(parameter.values[i]);
            if (i < parameter.labels.size()) line += "=" + parameter.labels[i];
        }
    }
    return line;
}

// The user's own "uniform TYPE NAME;" lines, as the pass texts have them.
void addDeclaredUniforms(const KelvraProgramSource& source, std::vector<std::string>& lines) {
    static const std::regex uniform(R"(^\s*uniform\s+(\w+)\s+(\w+)\s*;)");
    std::vector<std::string> seen;
    for (size_t pass = 0; pass < source.passes.size(); ++pass) {
        std::istringstream text(source.passes[pass].text);
        int number = 0;
        for (std::string line; std::getline(text, line);) {
            ++number;
            std::smatch match;
            const std::vector<std::pair<int, int>>& map = source.lineMaps[pass].lines;
            const bool usersLine = number <= static_cast<int>(map.size()) &&
                                   map[static_cast<size_t>(number - 1)].first >= 0;
            if (!usersLine || !std::regex_search(line, match, uniform)) continue;
            const std::string type = match[1].str(), name = match[2].str();
            if (type.rfind("sampler", 0) == 0 || isBuiltIn(source.format, name)) continue;
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
            seen.push_back(name);
            lines.push_back(name + "  " + type + "  default: the program's own");
        }
    }
}

}  // namespace

std::string describeInputs(const KelvraProgramSource& source) {
    std::vector<std::string> lines;
    for (size_t k = 0; k < source.pictureNames.size(); ++k) {
        lines.push_back(source.pictureNames[k] + "  image  picture " + std::to_string(k + 1) +
                        " on the command line");
    }
    for (const std::string& path : source.importedPictures) {
        lines.push_back(path.substr(path.find_last_of('/') + 1) + "  image  imported");
    }
    for (const KelvraParameter& parameter : source.parameters) lines.push_back(describe(parameter));
    addDeclaredUniforms(source, lines);
    std::string text = std::string("format: ") + kelvraFormatName(source.format) + "\n";
    for (const std::string& line : lines) text += line + "\n";
    return text;
}
