#pragma once

#include <string>
#include <vector>

class FeedbackEffect;
struct KelvraLineMap;

// What a program text's build said, in the words a person editing the file needs: one
// line per compiler message, "FILE:LINE: message", in the compiler's order.
class BuildReport {
public:
    // Gives the text to the effect when it compiles and links; otherwise the effect keeps
    // its program and the compiler's messages are kept here (they reach standard error
    // too, as the kit logs them). True when the effect runs the text.
    // With a line map, the text is a reader's and messages name the user's file and line.
    bool build(FeedbackEffect& effect, const std::string& text, const std::string& fileName,
               const KelvraLineMap* lineMap = nullptr);

    const std::vector<std::string>& getMessages() const { return messages_; }

    // One compiler log line as "FILE:LINE: message". Understands Mesa's "0:LINE(COLUMN):"
    // and the "ERROR: 0:LINE:" form of other drivers; any other line is kept as it is.
    static std::string describe(const std::string& logLine, const std::string& fileName);

private:
    std::vector<std::string> messages_;
};
