#include "DeclaredUniforms.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>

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

bool parseNumber(const std::string& text, float& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtof(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

bool parseRangeComment(const std::string& comment, float& minimum, float& maximum) {
    static const std::regex range(R"(^\s*//\s*(\S+)\s*\.\.\s*(\S+)(\s[\s\S]*)?$)");
    std::smatch match;
    if (!std::regex_match(comment, match, range)) return false;
    float low = 0, high = 0;
    if (!parseNumber(match[1].str(), low) || !parseNumber(match[2].str(), high) || low >= high) {
        return false;
    }
    minimum = low;
    maximum = high;
    return true;
}

std::vector<DeclaredUniform> findDeclaredUniforms(const KelvraProgramSource& source) {
    static const std::regex uniform(R"(^\s*uniform\s+(\w+)\s+(\w+)\s*;([\s\S]*)$)");
    std::vector<DeclaredUniform> found;
    for (size_t pass = 0; pass < source.passes.size(); ++pass) {
        std::istringstream text(source.passes[pass].text);
        const std::vector<std::pair<int, int>>& map = source.lineMaps[pass].lines;
        int number = 0;
        for (std::string line; std::getline(text, line);) {
            ++number;
            const bool usersLine = number <= static_cast<int>(map.size()) &&
                                   map[static_cast<size_t>(number - 1)].first >= 0;
            std::smatch match;
            if (!usersLine || !std::regex_search(line, match, uniform)) continue;
            DeclaredUniform declared;
            declared.type = match[1].str();
            declared.name = match[2].str();
            if (declared.type.rfind("sampler", 0) == 0 || isBuiltIn(source.format, declared.name))
                continue;
            const bool seen = std::any_of(
                found.begin(), found.end(),
                [&](const DeclaredUniform& other) { return other.name == declared.name; });
            if (seen) continue;
            declared.hasRange =
                parseRangeComment(match[3].str(), declared.minimum, declared.maximum);
            found.push_back(std::move(declared));
        }
    }
    return found;
}
