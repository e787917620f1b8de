#include "CommandLine.h"

#include <charconv>
#include <climits>

void CommandLine::addValue(const std::string& name, ValueParser parse) {
    values[name] = std::move(parse);
}

void CommandLine::addFlag(const std::string& name, std::function<void()> set) {
    flags[name] = std::move(set);
}

void CommandLine::setPositional(ValueParser take) {
    positional = std::move(take);
}

std::string CommandLine::parse(const std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            help = true;
            return "";
        }
        if (const auto flag = flags.find(name); flag != flags.end()) {
            flag->second();
            continue;
        }
        if (positional && name.rfind("--", 0) != 0) {
            if (std::string error = positional(name); !error.empty()) return error;
            continue;
        }
        const auto value = values.find(name);
        if (value == values.end()) return "unknown option \"" + name + "\"";
        if (i + 1 == arguments.size()) return name + " needs a value";
        if (std::string error = value->second(arguments[++i]); !error.empty()) return error;
    }
    return "";
}

std::string parseWholeNumber(const std::string& text, int least, int& value) {
    const char* end = text.data() + text.size();
    long long parsed = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    const bool whole = !text.empty() && stop == end &&
                       (error == std::errc() || error == std::errc::result_out_of_range);
    const bool positive = whole && text[0] != '-';
    if (positive && (error != std::errc() || parsed > INT_MAX)) {
        return "is too large (at most " + std::to_string(INT_MAX) + ")";
    }
    if (!whole || error != std::errc() || parsed < least || parsed > INT_MAX) {
        return "is not a whole number of at least " + std::to_string(least);
    }
    value = static_cast<int>(parsed);
    return "";
}

CommandLine::ValueParser storeWholeNumber(const std::string& name, int& field, int least) {
    return [name, &field, least](const std::string& value) {
        const std::string why = parseWholeNumber(value, least, field);
        return why.empty() ? why : name + ": \"" + value + "\" " + why;
    };
}

CommandLine::ValueParser storeText(const std::string& name, std::string& field) {
    return [name, &field](const std::string& value) {
        if (value.empty()) return name + " needs a value that is not empty";
        field = value;
        return std::string();
    };
}
