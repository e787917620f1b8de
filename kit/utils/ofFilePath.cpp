/*
 * Splits paths by string work alone, without asking the file system, so "a/b/" gives the folder
 * "a/b" and an empty name.
 */
#include "ofFilePath.h"

std::string ofFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ofFileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
