#pragma once

#include <string>

// Relative paths are looked up in the data folder; absolute paths pass unchanged.
// The folder defaults to "../../../data/" next to the running executable.
std::string ofToDataPath(const std::string& path);
void ofSetDataPathRoot(const std::string& root);
std::string ofGetDataPathRoot();
