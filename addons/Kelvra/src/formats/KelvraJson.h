#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

// JSON as the program readers take it: parsed without exceptions, and discarded
// (is_discarded()) when it nests deeper than any program's header or export does, since
// copying or walking a value recurses once a level (a 1 MiB file of brackets overflowed
// the stack).
nlohmann::json kelvraParseJson(const std::string& text);

// A value of a program's JSON with the path that leads to it ("renderpass[1].inputs[0]"),
// whose members are read with their types checked, so that a hand-edited file is refused
// in one line instead of throwing. The first member of a wrong type is kept in `problem`
// as "PATH must be WHAT"; every read gives its fallback for a member that is absent or
// of a wrong type. The value and `problem` must outlive the field.
class KelvraJsonField {
public:
    KelvraJsonField(const nlohmann::json& value, std::string path, std::string& problem);

    bool has(const char* key) const;
    std::string text(const char* key, const std::string& fallback = "") const;
    // A string, or "" for a value of any other type: for members that only decorate.
    std::string textIfAny(const char* key) const;
    // A string, or a number as JSON writes it: names and ids that are either.
    std::string textOrNumber(const char* key) const;
    double number(const char* key, double fallback) const;
    int wholeNumber(const char* key, int fallback) const;
    // true, false, a number (not 0 is true) or a string ("true" and "1" are true).
    bool truth(const char* key, bool fallback) const;
    // One number, a bool (1 or 0) or a list of numbers; none when absent.
    std::vector<float> numbers(const char* key) const;
    std::vector<std::string> texts(const char* key) const;
    // A list of objects, none when absent.
    std::vector<KelvraJsonField> objects(const char* key) const;
    // An object's members that are objects themselves, with their names.
    std::vector<std::pair<std::string, KelvraJsonField>> namedObjects(const char* key) const;
    // An object member; an empty one when absent.
    KelvraJsonField object(const char* key) const;

    const nlohmann::json& value() const { return *value_; }
    const std::string& path() const { return path_; }
    // Keeps "PATH.KEY must be WHAT" as the problem unless there is one already.
    void refuse(const char* key, const std::string& what) const;

private:
    // The member when present; null when absent; null and refused when it is not `isType`.
    const nlohmann::json* member(const char* key, bool (nlohmann::json::*isType)() const noexcept,
                                 const char* what) const;
    std::string pathOf(const std::string& key) const;

    const nlohmann::json* value_;
    std::string path_;
    std::string* problem_;
};
