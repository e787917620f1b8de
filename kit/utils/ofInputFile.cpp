#include "ofInputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return descriptor_; }
    int release() {
        const int released = descriptor_;
        descriptor_ = -1;
        return released;
    }

private:
    int descriptor_;
};

std::string systemReason(int error) {
    return std::strerror(error);
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string beyondBudget(const std::string& size, size_t maxBytes) {
    return size + " more than any picture within the limits can take (" + std::to_string(maxBytes) +
           " bytes)";
}

// Reads up to one byte past the budget, so a file that holds more than its size said (a
// growing file, a /proc file claiming 0 bytes) is caught without reading it all.
bool readAll(int descriptor, size_t expectedSize, size_t maxBytes,
             std::vector<unsigned char>& bytes, std::string& problem) {
    const size_t pastBudget = maxBytes + 1;
    bytes.resize(std::min(expectedSize, maxBytes) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled >= pastBudget) break;
            bytes.resize(std::min(pastBudget, filled * 2));
        }
        const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            problem = systemReason(errno);
            return false;
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    if (filled > maxBytes) {
        problem = beyondBudget("it holds", maxBytes);
        return false;
    }
    bytes.resize(filled);
    return true;
}

}  // namespace

int ofOpenRegularFile(const std::string& path, const std::string& what, std::string& reason) {
    // O_NONBLOCK only matters for what is refused below; a regular file reads as usual.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        reason = "cannot open " + path + ": " + systemReason(errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        reason = "cannot read " + path + ": " + systemReason(errno);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = "cannot read " + path + ": it is " + kindOf(status.st_mode) + ", not " + what;
        return -1;
    }
    return file.release();
}

bool ofReadRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes,
                       std::string& reason) {
    bytes.clear();
    const FileDescriptor file(ofOpenRegularFile(path, "a picture file", reason));
    if (file.get() < 0) return false;
    struct stat status {};
    std::string problem;
    if (::fstat(file.get(), &status) != 0) {
        problem = systemReason(errno);
    } else if (static_cast<unsigned long long>(status.st_size) > maxBytes) {
        problem = beyondBudget(std::to_string(status.st_size) + " bytes is", maxBytes);
    } else if (readAll(file.get(), static_cast<size_t>(status.st_size), maxBytes, bytes, problem)) {
        return true;
    }
    bytes = std::vector<unsigned char>();
    reason = "cannot read " + path + ": " + problem;
    return false;
}
