/*
 * Writes a file under a temporary name and renames it over the target once its content is flushed.
 * open() settles the target and creates the temporary, callers write through the stdio stream, and
 * commit() or publish() does the rename. An empty temporary_ beside an open stream_ marks a file
 * already published, and commit(), drop() and isStillInPlace() branch on that. Each temporary is
 * also listed in a process-wide, mutex-guarded set from its creation until it is renamed or
 * dropped, so shutdown can unlink leftovers.
 */
#include "ofOutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "../detail/ofOutputFileHooks.h"
#include "../detail/ofShutdown.h"
#include "ofFilePath.h"

namespace {

// Temporaries not yet committed or dropped. exit() skips the destructors of objects on
// the stack, so the kit's shutdown removes whatever is still listed, after the running
// application has ended. The list is never destroyed, so files living in static objects
// can still unlist themselves late.
class PendingTemporaries {
public:
    static PendingTemporaries& instance() {
        static PendingTemporaries* pending = [] {
            kitDetail::shutdownAtExit();
            return new PendingTemporaries;
        }();
        return *pending;
    }
    void add(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.insert(path);
    }
    void remove(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.erase(path);
    }

    void removeAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& path : paths_) ::unlink(path.c_str());
        paths_.clear();
    }

private:
    std::mutex mutex_;
    std::set<std::string> paths_;
};

// Returns false every time, so callers can fill the reason and fail in one return statement.
bool failure(const std::string& path, const std::string& why, std::string& reason) {
    reason = "cannot write " + path + ": " + why;
    return false;
}

// What the rename will replace: the file a link points to rather than the link.
std::string resolvedTarget(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat info {};
    // lstat looks at the link itself, where stat would already have followed it. If realpath
    // fails, the path is used as given.
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
        realpath(path.c_str(), resolved)) {
        return resolved;
    }
    return path;
}

// A path that names nothing yet, with its folder resolved as far as it exists.
std::string resolvedName(const std::string& path) {
    const std::string folder = ofFolderOf(path);
    char resolved[PATH_MAX];
    return (realpath(folder.c_str(), resolved) ? std::string(resolved) : folder) + "/" +
           ofFileNameOf(path);
}

// The mode an ordinary creation would give, or the mode of the file being replaced.
mode_t modeFor(const struct stat* existing) {
    if (existing) return existing->st_mode & 07777;
    // umask can only be read by setting it, so it is put back at once. A mask of 022 gives 0666 &
    // ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void kitDetail::removePendingTemporaries() {
    PendingTemporaries::instance().removeAll();
}

ofOutputFile::~ofOutputFile() {
    drop();
}

bool ofOutputFile::open(const std::string& path, std::string& reason) {
    drop();
    if (path.empty()) return failure("\"\"", "the name is empty", reason);
    target_ = resolvedTarget(path);
    struct stat info {};
    const bool exists = stat(target_.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) return failure(path, "it is a folder", reason);
    if (exists && !S_ISREG(info.st_mode)) {
        return failure(path, "it is not a regular file (only files are replaced)", reason);
    }
    // When stat failed, the tests above stop at exists and leave its errno intact. ENOENT just
    // means a new file.
    if (!exists && errno != ENOENT) return failure(path, std::strerror(errno), reason);

    std::string pattern = ofFolderOf(target_) + "/." + ofFileNameOf(target_) + ".XXXXXX";
    // mkstemp overwrites the six X in the pattern with the name it chose, so pattern is the real
    // path afterwards.
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) return failure(path, std::strerror(errno), reason);
    temporary_ = pattern;
    PendingTemporaries::instance().add(temporary_);
    // mkstemp creates the file readable and writable by its owner alone, and the rename would
    // carry that mode to the target.
    fchmod(descriptor, modeFor(exists ? &info : nullptr));
    stream_ = fdopen(descriptor, "wb");
    if (!stream_) {
        // Saved first, because close and drop() may change errno.
        const int error = errno;
        ::close(descriptor);
        drop();
        return failure(path, std::strerror(error), reason);
    }
    return true;
}

bool ofOutputFile::commit(std::string& reason) {
    if (!stream_) return failure(target_, "nothing was written", reason);
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const int writeError = errno;
    const bool closed = std::fclose(stream_) == 0;
    const int closeError = errno;
    // Cleared before drop() can run, which would otherwise close the stream a second time.
    stream_ = nullptr;
    if (!written || !closed) {
        drop();
        return failure(target_, std::strerror(written ? closeError : writeError), reason);
    }
    // publish() has already renamed this file, so closing it was all that remained.
    if (temporary_.empty()) return true;
    return renameIntoPlace(reason);
}

// Shared by commit(), with the stream closed, and publish(), with it still open: an open
// descriptor follows the file through a rename. The path stays listed until the rename succeeds,
// so on failure drop() still has it to unlink.
bool ofOutputFile::renameIntoPlace(std::string& reason) {
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        drop();
        return failure(target_, std::strerror(error), reason);
    }
    PendingTemporaries::instance().remove(temporary_);
    temporary_.clear();
    return true;
}

bool ofOutputFile::publish(std::string& reason) {
    if (!stream_) return failure(target_, "nothing was written", reason);
    if (temporary_.empty()) return true;
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
        const int error = errno;
        drop();
        return failure(target_, std::strerror(error), reason);
    }
    return renameIntoPlace(reason);
}

bool ofOutputFile::isStillInPlace() const {
    struct stat named {
    }, written{};
    const std::string& path = temporary_.empty() ? target_ : temporary_;
    // Device and inode together identify a file, so another file put under the same name also
    // gives false.
    return stream_ && fstat(fileno(stream_), &written) == 0 && stat(path.c_str(), &named) == 0 &&
           named.st_dev == written.st_dev && named.st_ino == written.st_ino;
}

void ofOutputFile::drop() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    // Empty after publishing, so the published file is closed but kept.
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        PendingTemporaries::instance().remove(temporary_);
        temporary_.clear();
    }
}

bool ofIsSameFile(const std::string& first, const std::string& second) {
    struct stat firstInfo {
    }, secondInfo{};
    const bool firstExists = stat(first.c_str(), &firstInfo) == 0;
    const bool secondExists = stat(second.c_str(), &secondInfo) == 0;
    if (firstExists || secondExists) {
        return firstExists && secondExists && firstInfo.st_dev == secondInfo.st_dev &&
               firstInfo.st_ino == secondInfo.st_ino;
    }
    // Neither exists, so there are no inodes to compare and the resolved names decide.
    return resolvedName(first) == resolvedName(second);
}
