#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// A command line of named options, each taking one value or none, kept as a table that
// every program fills with its own options next to the shared ones. Parsing stops at the
// first problem and gives one line saying what is wrong.
class CommandLine {
public:
    // Stores a value, or gives a one-line reason why the value is not acceptable.
    using ValueParser = std::function<std::string(const std::string& value)>;

    void addValue(const std::string& name, ValueParser parse);
    void addFlag(const std::string& name, std::function<void()> set);
    // An option whose value may be left out: it takes the next argument unless there is
    // none or it starts with '-', and is given "" then.
    void addOptionalValue(const std::string& name, ValueParser parse);
    // Arguments that do not start with `optionPrefix`; without a handler they are refused
    // as unknown options.
    void setPositional(ValueParser take, const std::string& optionPrefix = "--");
    // An option missing from the table takes the argument after it before it is refused, so
    // that one at the very end is refused for its missing value.
    void setUnknownOptionsTakeAValue() { unknownOptionsTakeAValue_ = true; }

    // "" when every argument was understood; "--help" or "-h" stops parsing there.
    std::string parse(const std::vector<std::string>& arguments);
    bool helpAsked() const { return help_; }

private:
    std::map<std::string, ValueParser> values_;
    std::map<std::string, std::function<void()>> flags_;
    std::map<std::string, ValueParser> optionalValues_;
    ValueParser positional_;
    std::string optionPrefix_ = "--";
    bool unknownOptionsTakeAValue_ = false;
    bool help_ = false;
};

// Ready-made value parsers that store into a field and name the option in their errors.

// A whole number of at least `least` that fits an int, nothing before or after it.
CommandLine::ValueParser storeWholeNumber(const std::string& name, int& field, int least = 1);
// Any text but the empty one.
CommandLine::ValueParser storeText(const std::string& name, std::string& field);
