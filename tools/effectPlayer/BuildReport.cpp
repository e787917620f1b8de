#include "BuildReport.h"

#include <sstream>

#include "FeedbackEffect.h"
#include "KelvraProgramSource.h"

bool BuildReport::build(FeedbackEffect& effect, const std::string& text,
                        const std::string& fileName, const KelvraLineMap* lineMap) {
    messages_.clear();
    if (text == effect.fragmentCode) return true;
    // Text that compiles but does not link would run nothing, so the effect takes only
    // text that links and otherwise keeps running its program.
    const KelvraBuild build = effect.buildCode(text, KelvraTake::linkedText);
    if (build.taken) return build.compiled;
    std::istringstream lines(build.log);
    for (std::string line; std::getline(lines, line);) {
        if (!kelvraIsCompilerMessage(line)) continue;
        messages_.push_back(lineMap != nullptr
                                ? kelvraDescribeCompilerLine(line, *lineMap, fileName)
                                : describe(line, fileName));
    }
    if (messages_.empty()) messages_.push_back(fileName + ": the program does not build");
    return false;
}

std::string BuildReport::describe(const std::string& logLine, const std::string& fileName) {
    std::string line, text;
    return kelvraSplitCompilerLine(logLine, line, text) ? fileName + ":" + line + ": " + text
                                                        : logLine;
}
