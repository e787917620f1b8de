/*
 * Resolves relative paths against a data folder whose root is kept in the kit's shared settings.
 * dataRoot fills that setting on first use by searching from the executable's folder, and the
 * other path functions read or replace it through the reference it returns.
 */
#include "ofDataPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>

#include "../detail/ofKitState.h"
#include "../detail/ofSettingsState.h"

namespace {

std::string executableFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminator, so the string below is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) return "./";
    std::string path(buffer, static_cast<size_t>(length));
    // The slash is kept, since the caller appends "../" directly: "/opt/bin/app" gives
    // "/opt/bin/".
    return path.substr(0, path.find_last_of('/') + 1);
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Installed, a program sits in PREFIX/bin/ with its data in PREFIX/share/kelvra/data/; in
// the build tree it sits in apps/<name>/bin/, with the data three folders up.
std::string defaultDataRoot() {
    const std::string folder = executableFolder();
    const std::string installed = folder + "../share/kelvra/data/";
    return isFolder(installed) ? installed : folder + "../../../data/";
}

std::string& dataRoot() {
    std::optional<std::string>& root = kitDetail::kit().settings->dataRoot;
    if (!root) root = defaultDataRoot();
    return *root;
}

}  // namespace

void ofSetDataPathRoot(const std::string& root) {
    // ofToDataPath joins by plain concatenation, so the root must end in a slash. An empty root
    // stays empty, which leaves relative paths to the working folder.
    dataRoot() = root.empty() || root.back() == '/' ? root : root + "/";
}

std::string ofGetDataPathRoot() {
    return dataRoot();
}

std::string ofToDataPath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    return dataRoot() + path;
}

std::string ofGetFileExtensionLowerCase(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}
