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
            ofShutdownAtExit();
            return new PendingTemporaries;
        }();
        return *pending;
    }
    void add(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        paths.insert(path);
    }
    void remove(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        paths.erase(path);
    }

    void removeAll() {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& path : paths) ::unlink(path.c_str());
        paths.clear();
    }

private:
    std::mutex mutex;
    std::set<std::string> paths;
};

bool failure(const std::string& path, const std::string& why, std::string& reason) {
    reason = "cannot write " + path + ": " + why;
    return false;
}

// What the rename will replace: the file a link points to rather than the link.
std::string resolvedTarget(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
        realpath(path.c_str(), resolved)) {
        return resolved;
    }
    return path;
}

// The mode an ordinary creation would give, or the mode of the file being replaced.
mode_t modeFor(const struct stat* existing) {
    if (existing) return existing->st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void ofRemovePendingTemporaries() {
    PendingTemporaries::instance().removeAll();
}

ofOutputFile::~ofOutputFile() {
    drop();
}

bool ofOutputFile::open(const std::string& path, std::string& reason) {
    drop();
    if (path.empty()) return failure("\"\"", "the name is empty", reason);
    target = resolvedTarget(path);
    struct stat info {};
    const bool exists = stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) return failure(path, "it is a folder", reason);
    if (exists && !S_ISREG(info.st_mode)) {
        return failure(path, "it is not a regular file (only files are replaced)", reason);
    }
    if (!exists && errno != ENOENT) return failure(path, std::strerror(errno), reason);

    std::string pattern = ofFolderOf(target) + "/." + ofFileNameOf(target) + ".XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) return failure(path, std::strerror(errno), reason);
    temporary = pattern;
    PendingTemporaries::instance().add(temporary);
    fchmod(descriptor, modeFor(exists ? &info : nullptr));
    stream = fdopen(descriptor, "wb");
    if (!stream) {
        const int error = errno;
        ::close(descriptor);
        drop();
        return failure(path, std::strerror(error), reason);
    }
    return true;
}

bool ofOutputFile::commit(std::string& reason) {
    if (!stream) return failure(target, "nothing was written", reason);
    const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
    const int writeError = errno;
    const bool closed = std::fclose(stream) == 0;
    const int closeError = errno;
    stream = nullptr;
    if (!written || !closed) {
        drop();
        return failure(target, std::strerror(written ? closeError : writeError), reason);
    }
    if (temporary.empty()) return true;
    return renameIntoPlace(reason);
}

bool ofOutputFile::renameIntoPlace(std::string& reason) {
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        drop();
        return failure(target, std::strerror(error), reason);
    }
    PendingTemporaries::instance().remove(temporary);
    temporary.clear();
    return true;
}

bool ofOutputFile::publish(std::string& reason) {
    if (!stream) return failure(target, "nothing was written", reason);
    if (temporary.empty()) return true;
    if (std::fflush(stream) != 0 || std::ferror(stream)) {
        const int error = errno;
        drop();
        return failure(target, std::strerror(error), reason);
    }
    return renameIntoPlace(reason);
}

bool ofOutputFile::isStillInPlace() const {
    struct stat named {
    }, written{};
    const std::string& path = temporary.empty() ? target : temporary;
    return stream && fstat(fileno(stream), &written) == 0 && stat(path.c_str(), &named) == 0 &&
           named.st_dev == written.st_dev && named.st_ino == written.st_ino;
}

void ofOutputFile::drop() {
    if (stream) std::fclose(stream);
    stream = nullptr;
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        PendingTemporaries::instance().remove(temporary);
        temporary.clear();
    }
}
