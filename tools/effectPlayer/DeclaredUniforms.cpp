#include "DeclaredUniforms.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "KelvraTextScan.h"

namespace {

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// `prefix` and one digit.
bool isPrefixAndDigit(const std::string& name, const std::string& prefix) {
    return name.size() == prefix.size() + 1 && kelvraIsNumberedName(name, prefix);
}

bool isFrameworkBuiltIn(const std::string& name) {
    return isPrefixAndDigit(name, "tex") || isPrefixAndDigit(name, "size") ||
           isOneOf(name, {"backbuffer", "size", "time", "resolution", "mouse", "frame"});
}

bool isShadertoyBuiltIn(const std::string& name) {
    return isPrefixAndDigit(name, "iChannel") ||
           isOneOf(name, {"iResolution", "iTime", "iTimeDelta", "iFrame", "iFrameRate", "iMouse",
                          "iDate", "iSampleRate", "iChannelTime", "iChannelResolution"});
}

bool isIsfBuiltIn(const std::string& name) {
    return isOneOf(name, {"PASSINDEX", "RENDERSIZE", "TIME", "TIMEDELTA", "FRAMEINDEX", "DATE"});
}

bool isGlslViewerBuiltIn(const std::string& name) {
    // u_texN and its size, u_texNResolution.
    const std::string size = "Resolution";
    const bool isSize = name.size() > size.size() &&
                        name.compare(name.size() - size.size(), size.size(), size) == 0;
    const std::string picture = isSize ? name.substr(0, name.size() - size.size()) : name;
    return kelvraIsNumberedName(picture, "u_tex") || kelvraIsNumberedName(name, "u_buffer") ||
           kelvraIsNumberedName(name, "u_doubleBuffer") ||
           isOneOf(name, {"u_time", "u_delta", "u_resolution", "u_mouse", "u_frame", "u_date"});
}

// A `uniform TYPE NAME;` line: its type, name and what follows the semicolon.
bool readUniformLine(const std::string& line, DeclaredUniform& declared, std::string& after) {
    KelvraTextScan scan(line);
    scan.skipSpaces();
    if (!scan.takeWord("uniform") || !scan.skipSomeSpaces()) return false;
    declared.type = scan.takeWordCharacters();
    if (declared.type.empty() || !scan.skipSomeSpaces()) return false;
    declared.name = scan.takeWordCharacters();
    scan.skipSpaces();
    if (declared.name.empty() || !scan.take(';')) return false;
    after = scan.rest();
    return true;
}

constexpr const char* kSpaces = " \t\n\r\v\f";

bool parseNumber(const std::string& text, float& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtof(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

bool isFormatBuiltIn(KelvraProgramFormat format, const std::string& name) {
    switch (format) {
        case KelvraProgramFormat::Framework:
        case KelvraProgramFormat::ModernGlsl:
            return isFrameworkBuiltIn(name);
        case KelvraProgramFormat::GlslViewer:
            return isGlslViewerBuiltIn(name);
        case KelvraProgramFormat::Shadertoy:
            return isShadertoyBuiltIn(name);
        case KelvraProgramFormat::Isf:
            return isIsfBuiltIn(name);
    }
    return false;
}

bool parseRangeComment(const std::string& comment, float& minimum, float& maximum) {
    KelvraTextScan scan(comment);
    scan.skipSpaces();
    if (!scan.take('/') || !scan.take('/')) return false;
    scan.skipSpaces();
    // "MIN..MAX" may be one word, or "MIN .. MAX" three.
    std::string lowText = scan.takeAllBut(kSpaces), highText;
    const size_t dots = lowText.find("..");
    if (dots != std::string::npos) {
        highText = lowText.substr(dots + 2);
        lowText.resize(dots);
    } else {
        scan.skipSpaces();
        if (!scan.take('.') || !scan.take('.')) return false;
    }
    if (highText.empty()) {
        scan.skipSpaces();
        highText = scan.takeAllBut(kSpaces);
    }
    float low = 0, high = 0;
    if (!parseNumber(lowText, low) || !parseNumber(highText, high) || low >= high) return false;
    minimum = low;
    maximum = high;
    return true;
}

std::vector<DeclaredUniform> findDeclaredUniforms(const KelvraProgramSource& source) {
    std::vector<DeclaredUniform> found;
    for (size_t pass = 0; pass < source.passes.size(); ++pass) {
        std::istringstream text(source.passes[pass].text);
        const std::vector<std::pair<int, int>>& map = source.lineMaps[pass].lines;
        int number = 0;
        for (std::string line; std::getline(text, line);) {
            ++number;
            const bool usersLine = number <= static_cast<int>(map.size()) &&
                                   map[static_cast<size_t>(number - 1)].first >= 0;
            DeclaredUniform declared;
            std::string comment;
            if (!usersLine || !readUniformLine(line, declared, comment)) continue;
            if (declared.type.rfind("sampler", 0) == 0 ||
                isFormatBuiltIn(source.format, declared.name))
                continue;
            const bool seen = std::any_of(
                found.begin(), found.end(),
                [&](const DeclaredUniform& other) { return other.name == declared.name; });
            if (seen) continue;
            declared.hasRange = parseRangeComment(comment, declared.minimum, declared.maximum);
            found.push_back(std::move(declared));
        }
    }
    return found;
}
