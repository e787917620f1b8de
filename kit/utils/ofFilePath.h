#pragma once

#include <string>

// A path's parts, taken apart at its last slash.

// The folder the path lies in, without a trailing slash: "." for a bare name, "/" for a
// name right under the root.
std::string ofFolderOf(const std::string& path);
// The name after the last slash; the whole path when it has none.
std::string ofFileNameOf(const std::string& path);
