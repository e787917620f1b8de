#pragma once

#include <string>

// The first of FOLDER/STEM-0001.EXTENSION, FOLDER/STEM-0002.EXTENSION, ... that does not
// exist yet, for pictures saved one after another that must never replace each other.
// Counting resumes from `next`, which it advances, so a long session does not stat every
// earlier name on each save.
std::string nextFreeNumberedPath(const std::string& folder, const std::string& stem,
                                 const std::string& extension, int& next);
