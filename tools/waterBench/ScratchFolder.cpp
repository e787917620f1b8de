/*
 * Makes a uniquely named temporary folder and deletes it, contents included, on destruction.
 */
#include "ScratchFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

ScratchFolder::~ScratchFolder() {
    if (folder_.empty()) return;
    std::error_code ignored;  // nothing is left to tell about a folder that will not go
    std::filesystem::remove_all(folder_, ignored);
}

bool ScratchFolder::create(std::string& reason) {
    const char* temporary = std::getenv("TMPDIR");
    const std::string pattern =
        std::string(temporary && *temporary ? temporary : "/tmp") + "/waterBench-XXXXXX";
    // mkdtemp fills in the X's in place, so it needs a writable, null-terminated copy. folder_ is
    // set only on success; while it is empty the destructor removes nothing.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        reason = "cannot make a folder like " + pattern + ": " + std::strerror(errno);
        return false;
    }
    folder_ = name.data();
    return true;
}
