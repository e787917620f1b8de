/*
 * Opens and reads regular files under a byte budget and turns failures into one-line reasons.
 * openRegular does the opening and the type check for opening and reading alike. For a read, the
 * stated size is compared with the budget first, and readAll then enforces the budget again on
 * what actually arrives. Failures travel as ofFileReadOutcome values, which reasonFor puts into
 * words for the functions that hand out a reason.
 */
#include "ofInputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Closes its descriptor at the end of its scope, so early returns after open() leak nothing; a
// negative value means there is none to close. Copying is deleted because two owners would close
// the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return descriptor_; }
    // Ends the ownership: from here on the caller has to close the descriptor.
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

// The article is part of the text, as reasonFor puts it straight after "it is ". The results are
// string literals, so an outcome can keep the bare pointer.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// `error` stays 0 for problems found here rather than reported by the system.
ofFileReadOutcome failed(ofFileProblem problem, int error = 0) {
    ofFileReadOutcome outcome;
    outcome.problem = problem;
    outcome.error = error;
    return outcome;
}

// Opens a regular file without waiting (O_NONBLOCK only matters for what is refused; a
// regular file reads as usual), gives its status and, when it is one, its descriptor.
ofFileReadOutcome openRegular(const std::string& path, int& descriptor, struct stat& status) {
    // O_NOCTTY keeps a terminal from becoming the process's controlling one, and O_CLOEXEC keeps
    // the descriptor out of programs started with exec.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return failed(ofFileProblem::cannotOpen, errno);
    // The status comes from the open descriptor, not the path, so the file checked is the one
    // later read even if the path is replaced meanwhile. errno is copied before `file` closes on
    // return, since close() may change it.
    if (::fstat(file.get(), &status) != 0) return failed(ofFileProblem::cannotStat, errno);
    if (!S_ISREG(status.st_mode)) {
        ofFileReadOutcome outcome = failed(ofFileProblem::notRegular);
        outcome.kind = kindOf(status.st_mode);
        return outcome;
    }
    // Set on success alone; callers start with -1 and can tell the cases apart by it.
    descriptor = file.release();
    return {};
}

// Reads up to one byte past the budget, so a file that holds more than its size said (a
// growing file, a /proc file claiming 0 bytes) is caught without reading it all.
ofFileReadOutcome readAll(int descriptor, size_t expectedSize, size_t maxBytes,
                          std::vector<unsigned char>& bytes) {
    const size_t pastBudget = maxBytes + 1;
    // The extra byte leaves room for the read that reports the end: a file of 100 bytes gets a
    // buffer of 101, so it never has to grow when its size was true.
    bytes.resize(std::min(expectedSize, maxBytes) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled >= pastBudget) break;
            // For a stated size of 0 and a budget of 10, the buffer grows through 1, 2, 4, 8 and
            // 11; once 11 bytes are in, the file is known to be too large.
            bytes.resize(std::min(pastBudget, filled * 2));
        }
        const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        // A signal interrupted the call before any data came, so it is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failed(ofFileProblem::cannotRead, errno);
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    if (filled > maxBytes) return failed(ofFileProblem::tooLarge);
    // Cuts off the unused tail, so the size is the number of bytes read.
    bytes.resize(filled);
    return {};
}

// The kit's one-line reason for a read of `what` that stopped.
std::string reasonFor(const ofFileReadOutcome& outcome, const std::string& path,
                      const std::string& what, size_t maxBytes) {
    switch (outcome.problem) {
        case ofFileProblem::none:
            return "";
        case ofFileProblem::cannotOpen:
            return "cannot open " + path + ": " + systemReason(outcome.error);
        case ofFileProblem::cannotStat:
        case ofFileProblem::cannotRead:
            return "cannot read " + path + ": " + systemReason(outcome.error);
        case ofFileProblem::notRegular:
            return "cannot read " + path + ": it is " + outcome.kind + ", not " + what;
        case ofFileProblem::tooLarge: {
            // Both beginnings run into the same ending: "5000 bytes is more than any picture..."
            // or "it holds more than any picture...".
            const std::string size = outcome.statedSize >= 0
                                         ? std::to_string(outcome.statedSize) + " bytes is"
                                         : "it holds";
            return "cannot read " + path + ": " + size +
                   " more than any picture within the limits can take (" +
                   std::to_string(maxBytes) + " bytes)";
        }
    }
    return "";
}

}  // namespace

int ofOpenRegularFile(const std::string& path, const std::string& what, std::string& reason) {
    int descriptor = -1;
    struct stat status {};
    const ofFileReadOutcome opened = openRegular(path, descriptor, status);
    // The budget of 0 is not shown, since openRegular does not report tooLarge.
    if (opened.problem != ofFileProblem::none) reason = reasonFor(opened, path, what, 0);
    return descriptor;
}

ofFileReadOutcome ofReadRegularFile(const std::string& path, size_t maxBytes,
                                    std::vector<unsigned char>& bytes) {
    bytes.clear();
    int descriptor = -1;
    struct stat status {};
    ofFileReadOutcome outcome = openRegular(path, descriptor, status);
    // Takes ownership before any further step; after a failed open it holds -1 and closes nothing.
    const FileDescriptor file(descriptor);
    if (outcome.problem == ofFileProblem::none) {
        // st_size is signed, so it is cast for an unsigned comparison with the budget.
        if (static_cast<unsigned long long>(status.st_size) > maxBytes) {
            outcome = failed(ofFileProblem::tooLarge);
            outcome.statedSize = status.st_size;
        } else {
            outcome = readAll(file.get(), static_cast<size_t>(status.st_size), maxBytes, bytes);
        }
    }
    // Replacing the vector gives back its memory, where clear() would keep the capacity of a
    // partly read file.
    if (outcome.problem != ofFileProblem::none) bytes = std::vector<unsigned char>();
    return outcome;
}

bool ofReadRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes,
                       std::string& reason) {
    // `reason` is written on failure alone and otherwise keeps its old text.
    const ofFileReadOutcome outcome = ofReadRegularFile(path, maxBytes, bytes);
    if (outcome.problem == ofFileProblem::none) return true;
    reason = reasonFor(outcome, path, "a picture file", maxBytes);
    return false;
}
