#include "ProgramFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Opened without waiting and checked before a byte is read: a FIFO without a writer would
// block in open() and a device would never end, here or on a save the watcher reports.
// O_NONBLOCK changes nothing for a regular file's reads.
std::unique_ptr<FILE, FileCloser> openRegularFile(const std::string& path, std::string& reason) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        reason = path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        reason = path + ": not a regular file";
        return nullptr;
    }
    std::unique_ptr<FILE, FileCloser> file(fdopen(descriptor, "rb"));
    if (!file) {
        reason = path + ": " + std::strerror(errno);
        ::close(descriptor);
    }
    return file;
}

}  // namespace

bool readProgramText(const std::string& path, std::string& text, std::string& reason) {
    const std::unique_ptr<FILE, FileCloser> file = openRegularFile(path, reason);
    if (!file) return false;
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
