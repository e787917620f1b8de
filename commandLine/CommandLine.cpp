#include "CommandLine.h"

#include "WholeNumber.h"

void CommandLine::addValue(const std::string& name, ValueParser parse) {
    values_[name] = std::move(parse);
}

void CommandLine::addFlag(const std::string& name, std::function<void()> set) {
    flags_[name] = std::move(set);
}

void CommandLine::addOptionalValue(const std::string& name, ValueParser parse) {
    optionalValues_[name] = std::move(parse);
}

void CommandLine::setPositional(ValueParser take, const std::string& optionPrefix) {
    positional_ = std::move(take);
    optionPrefix_ = optionPrefix;
}

std::string CommandLine::parse(const std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            help_ = true;
            return "";
        }
        if (const auto flag = flags_.find(name); flag != flags_.end()) {
            flag->second();
            continue;
        }
        if (const auto optional = optionalValues_.find(name); optional != optionalValues_.end()) {
            const bool given = i + 1 < arguments.size() && arguments[i + 1].rfind('-', 0) != 0;
            const std::string taken = given ? arguments[++i] : std::string();
            if (std::string error = optional->second(taken); !error.empty()) return error;
            continue;
        }
        // A short option in the table ("-I DIR") is an option, whatever the prefix.
        const auto value = values_.find(name);
        if (positional_ && name.rfind(optionPrefix_, 0) != 0 && value == values_.end()) {
            if (std::string error = positional_(name); !error.empty()) return error;
            continue;
        }
        const bool known = value != values_.end();
        if (!known && !unknownOptionsTakeAValue_) return "unknown option \"" + name + "\"";
        if (i + 1 == arguments.size()) return name + " needs a value";
        ++i;
        if (!known) return "unknown option \"" + name + "\"";
        if (std::string error = value->second(arguments[i]); !error.empty()) return error;
    }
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
