#include "ProgramFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

bool isTextByte(unsigned char byte) {
    return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

bool readProgramText(const std::string& path, std::string& text, std::string& reason) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = path + ": not a regular file";
        return false;
    }
    // One byte more than allowed, so a file that grew after the stat is still caught.
    std::string bytes(kLargestProgramBytes + 1, '\0');
    const std::size_t count = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    if (count > kLargestProgramBytes) {
        reason = path + ": larger than 1 MiB, not a fragment program";
        return false;
    }
    bytes.resize(count);
    for (const char byte : bytes) {
        if (!isTextByte(static_cast<unsigned char>(byte))) {
            reason = path + ": binary data, not a fragment program";
            return false;
        }
    }
    text = std::move(bytes);
    reason.clear();
    return true;
}
