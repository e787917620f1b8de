#pragma once

#include <nlohmann/json.hpp>
#include <string>

// JSON as the program readers take it: parsed without exceptions, and discarded
// (is_discarded()) when it nests deeper than any program's header or export does, since
// copying or walking a value recurses once a level (a 1 MiB file of brackets overflowed
// the stack).
nlohmann::json kelvraParseJson(const std::string& text);
