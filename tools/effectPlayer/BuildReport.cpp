#include "BuildReport.h"

#include <regex>
#include <sstream>

#include "FeedbackEffect.h"
#include "gl/ofShader.h"
#include "utils/ofLog.h"

namespace {

// While alive, the kit's log lines are kept as well as handed on to where they went.
class LogCapture {
public:
    explicit LogCapture(std::vector<std::string>& lines)
        : sink_([this, &lines](ofLogLevel level, const std::string& message) {
              sink_.passOn(level, message);
              lines.push_back(message);
          }) {}

private:
    ofScopedLogSink sink_;
};

bool isCompilerMessage(const std::string& line) {
    return line.find("error") != std::string::npos || line.find("warning") != std::string::npos;
}

}  // namespace

bool BuildReport::build(FeedbackEffect& effect, const std::string& text,
                        const std::string& fileName) {
    messages_.clear();
    if (text == effect.fragmentCode) return true;
    // The effect takes text that compiles even when it does not link (a missing main, a
    // wrong type across stages), and would run nothing afterwards; a trial build of its
    // own tells both apart, so the effect only ever gets text that runs.
    std::vector<std::string> logged;
    bool runs = false;
    {
        const LogCapture capture(logged);
        ofShader trial;
        trial.setupShaderFromSource(GL_FRAGMENT_SHADER, text);
        trial.linkProgram();
        runs = trial.isLoaded();
    }
    if (runs) return effect.setCode(text);
    for (const std::string& message : logged) {
        std::istringstream lines(message);
        for (std::string line; std::getline(lines, line);) {
            if (isCompilerMessage(line)) messages_.push_back(describe(line, fileName));
        }
    }
    if (messages_.empty()) messages_.push_back(fileName + ": the program does not build");
    return false;
}

std::string BuildReport::describe(const std::string& logLine, const std::string& fileName) {
    static const std::regex mesa(R"(^\s*\d+:(\d+)\(\d+\):\s*(.*)$)");
    static const std::regex other(R"(^\s*(?:ERROR|WARNING):\s*\d+:(\d+):\s*(.*)$)");
    std::smatch match;
    if (std::regex_match(logLine, match, mesa) || std::regex_match(logLine, match, other)) {
        return fileName + ":" + match[1].str() + ": " + match[2].str();
    }
    return logLine;
}
