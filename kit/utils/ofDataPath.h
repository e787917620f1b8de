#pragma once

#include <string>

// Relative paths are looked up in the data folder; absolute paths pass unchanged.
// The folder defaults to "../share/kelvra/data/" from the running executable's folder
// when there is one (an installed program), else to "../../../data/" (the build tree).
std::string ofToDataPath(const std::string& path);
void ofSetDataPathRoot(const std::string& root);
std::string ofGetDataPathRoot();

// The name's extension from its last dot, in lower case (".png"), or "" when the last
// part of the path has none: writers choose their format by it.
std::string ofGetFileExtensionLowerCase(const std::string& path);
