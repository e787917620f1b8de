#include "KelvraJson.h"

#include <cmath>
#include <limits>

namespace {

using nlohmann::json;

// Shadertoy's exports nest about six levels, ISF's headers four.
constexpr int kDeepestJson = 64;

const json& emptyObject() {
    static const json empty = json::object();
    return empty;
}

}  // namespace

json kelvraParseJson(const std::string& text) {
    bool tooDeep = false;
    // Values below the limit are dropped as they are read, so no deep value is ever built.
    json parsed = json::parse(
        text,
        [&tooDeep](int depth, json::parse_event_t, json&) {
            tooDeep = tooDeep || depth > kDeepestJson;
            return !tooDeep;
        },
        false);
    return tooDeep ? json(json::value_t::discarded) : parsed;
}

KelvraJsonField::KelvraJsonField(const json& value, std::string path, std::string& problem)
    : value_(value.is_object() ? &value : &emptyObject()),
      path_(std::move(path)),
      problem_(&problem) {}

std::string KelvraJsonField::pathOf(const std::string& key) const {
    return path_.empty() ? key : path_ + "." + key;
}

void KelvraJsonField::refuse(const char* key, const std::string& what) const {
    if (problem_->empty()) *problem_ = pathOf(key) + " must be " + what;
}

bool KelvraJsonField::has(const char* key) const {
    return value_->contains(key);
}

const json* KelvraJsonField::member(const char* key, bool (json::*isType)() const noexcept,
                                    const char* what) const {
    const auto found = value_->find(key);
    if (found == value_->end()) return nullptr;
    if (!((*found).*isType)()) {
        refuse(key, what);
        return nullptr;
    }
    return &*found;
}

std::string KelvraJsonField::text(const char* key, const std::string& fallback) const {
    const json* found = member(key, &json::is_string, "a string");
    return found != nullptr ? found->get<std::string>() : fallback;
}

std::string KelvraJsonField::textIfAny(const char* key) const {
    const auto found = value_->find(key);
    return found != value_->end() && found->is_string() ? found->get<std::string>() : "";
}

std::string KelvraJsonField::textOrNumber(const char* key) const {
    const json* found = member(key, &json::is_primitive, "a string or a number");
    if (found == nullptr) return "";
    if (found->is_string()) return found->get<std::string>();
    if (found->is_number()) return found->dump();
    refuse(key, "a string or a number");
    return "";
}

double KelvraJsonField::number(const char* key, double fallback) const {
    const json* found = member(key, &json::is_number, "a number");
    return found != nullptr ? found->get<double>() : fallback;
}

int KelvraJsonField::wholeNumber(const char* key, int fallback) const {
    const json* found = member(key, &json::is_number, "a number");
    if (found == nullptr) return fallback;
    const double value = found->get<double>();
    if (value != std::trunc(value) || std::fabs(value) > std::numeric_limits<int>::max()) {
        refuse(key, "a whole number");
        return fallback;
    }
    return static_cast<int>(value);
}

bool KelvraJsonField::truth(const char* key, bool fallback) const {
    const json* found = member(key, &json::is_primitive, "true or false");
    if (found == nullptr) return fallback;
    if (found->is_boolean()) return found->get<bool>();
    if (found->is_number()) return found->get<double>() != 0;
    if (found->is_string())
        return found->get<std::string>() == "true" || found->get<std::string>() == "1";
    refuse(key, "true or false");
    return fallback;
}

std::vector<float> KelvraJsonField::numbers(const char* key) const {
    const auto found = value_->find(key);
    if (found == value_->end()) return {};
    if (found->is_boolean()) return {found->get<bool>() ? 1.0f : 0.0f};
    std::vector<double> read;
    if (found->is_number()) read.push_back(found->get<double>());
    for (const json& element : found->is_array() ? *found : json::array()) {
        if (!element.is_number()) break;
        read.push_back(element.get<double>());
    }
    if (found->is_array() ? read.size() != found->size() : !found->is_number()) {
        refuse(key, "a number or a list of numbers");
        return {};
    }
    // A float beyond its range would be infinite, or worse, in the program.
    std::vector<float> numbers;
    for (const double number : read) {
        if (std::fabs(number) > std::numeric_limits<float>::max()) {
            refuse(key, "within a float's range");
            return {};
        }
        numbers.push_back(static_cast<float>(number));
    }
    return numbers;
}

std::vector<std::string> KelvraJsonField::texts(const char* key) const {
    const json* found = member(key, &json::is_array, "a list of strings");
    std::vector<std::string> texts;
    if (found == nullptr) return texts;
    for (const json& element : *found) {
        if (!element.is_string()) {
            refuse(key, "a list of strings");
            return {};
        }
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

std::vector<KelvraJsonField> KelvraJsonField::objects(const char* key) const {
    const json* found = member(key, &json::is_array, "a list");
    std::vector<KelvraJsonField> fields;
    if (found == nullptr) return fields;
    for (size_t i = 0; i < found->size(); ++i) {
        const std::string at = pathOf(key) + "[" + std::to_string(i) + "]";
        if (!(*found)[i].is_object()) {
            if (problem_->empty()) *problem_ = at + " must be an object";
            return {};
        }
        fields.emplace_back((*found)[i], at, *problem_);
    }
    return fields;
}

std::vector<std::pair<std::string, KelvraJsonField>> KelvraJsonField::namedObjects(
    const char* key) const {
    const json* found = member(key, &json::is_object, "an object");
    std::vector<std::pair<std::string, KelvraJsonField>> fields;
    if (found == nullptr) return fields;
    for (auto entry = found->begin(); entry != found->end(); ++entry) {
        const std::string at = pathOf(key) + "." + entry.key();
        if (!entry.value().is_object()) {
            if (problem_->empty()) *problem_ = at + " must be an object";
            return {};
        }
        fields.emplace_back(entry.key(), KelvraJsonField(entry.value(), at, *problem_));
    }
    return fields;
}

KelvraJsonField KelvraJsonField::object(const char* key) const {
    const json* found = member(key, &json::is_object, "an object");
    return KelvraJsonField(found != nullptr ? *found : emptyObject(), pathOf(key), *problem_);
}
