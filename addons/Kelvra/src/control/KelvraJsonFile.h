#pragma once

#include <nlohmann/json.hpp>
#include <string>

// The controllers' own small files (mappings, presets) as JSON: read whole, bounded in size
// and depth, and written to a temporary renamed into place, so a failed write leaves the
// file as it was. False with one line "FILE: why".
bool kelvraReadJsonFile(const std::string& path, nlohmann::json& json, std::string& reason);
bool kelvraWriteJsonFile(const std::string& path, const nlohmann::json& json, std::string& reason);
