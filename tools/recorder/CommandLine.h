#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// A command line of named options, each taking one value or none, kept as a table that
// every tool fills with its own options next to the shared ones. Parsing stops at the
// first problem and gives one line saying what is wrong.
class CommandLine {
public:
    // Stores a value, or gives a one-line reason why the value is not acceptable.
    using ValueParser = std::function<std::string(const std::string& value)>;

    void addValue(const std::string& name, ValueParser parse);
    void addFlag(const std::string& name, std::function<void()> set);
    // Arguments that do not start with "--"; without a handler they are refused.
    void setPositional(ValueParser take);

    // "" when every argument was understood; "--help" or "-h" stops parsing there.
    std::string parse(const std::vector<std::string>& arguments);
    bool helpAsked() const { return help; }

private:
    std::map<std::string, ValueParser> values;
    std::map<std::string, std::function<void()>> flags;
    ValueParser positional;
    bool help = false;
};

// Ready-made value parsers that store into a field and name the option in their errors.

// A whole number of at least `least` that fits an int, nothing before or after it.
CommandLine::ValueParser storeWholeNumber(const std::string& name, int& field, int least = 1);
// Any text but the empty one.
CommandLine::ValueParser storeText(const std::string& name, std::string& field);

// The whole text as a decimal int of at least `least`: "" on success, else why not, as
// "is not a whole number of at least L" or "is too large (at most 2147483647)".
std::string parseWholeNumber(const std::string& text, int least, int& value);
