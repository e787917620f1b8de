#include "KelvraProgramSource.h"

#include <regex>

const char* kelvraFormatName(KelvraProgramFormat format) {
    switch (format) {
        case KelvraProgramFormat::Framework:
            return "framework";
        case KelvraProgramFormat::ModernGlsl:
            return "modern GLSL";
        case KelvraProgramFormat::Shadertoy:
            return "Shadertoy";
        case KelvraProgramFormat::Isf:
            return "ISF";
        case KelvraProgramFormat::GlslViewer:
            return "glslViewer";
    }
    return "";
}

std::string KelvraLineMap::place(int line) const {
    if (line < 1 || line > static_cast<int>(lines.size())) return "";
    const std::pair<int, int>& origin = lines[static_cast<size_t>(line - 1)];
    if (origin.first < 0) return "";
    return files[static_cast<size_t>(origin.first)] + ":" + std::to_string(origin.second);
}

bool kelvraIsCompilerMessage(const std::string& logLine) {
    for (const char* word : {"error", "warning", "ERROR", "WARNING"}) {
        if (logLine.find(word) != std::string::npos) return true;
    }
    return false;
}

bool kelvraSplitCompilerLine(const std::string& logLine, std::string& line, std::string& text) {
    static const std::regex mesa(R"(^\s*\d+:(\d+)\(\d+\):\s*(.*)$)");
    static const std::regex other(R"(^\s*(?:ERROR|WARNING):\s*\d+:(\d+):\s*(.*)$)");
    std::smatch match;
    if (!std::regex_match(logLine, match, mesa) && !std::regex_match(logLine, match, other)) {
        return false;
    }
    line = match[1].str();
    text = match[2].str();
    return true;
}

std::string kelvraDescribeCompilerLine(const std::string& logLine, const KelvraLineMap& map,
                                       const std::string& fallbackFile) {
    std::string line, text;
    if (!kelvraSplitCompilerLine(logLine, line, text)) return logLine;
    const std::string place = map.place(std::stoi(line));
    // A line the reader wrote is still the program's fault, told at its file.
    return (place.empty() ? fallbackFile : place) + ": " + text;
}
