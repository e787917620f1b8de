#include "NumberedFile.h"

#include <sys/stat.h>

#include <cstdio>

std::string nextFreeNumberedPath(const std::string& folder, const std::string& stem,
                                 const std::string& extension, int& next) {
    for (;; ++next) {
        char number[16];
        std::snprintf(number, sizeof(number), "-%04d", next);
        const std::string path = folder + "/" + stem + number + extension;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            ++next;
            return path;
        }
    }
}
