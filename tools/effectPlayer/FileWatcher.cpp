#include "FileWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ofFilePath.h"

namespace {

// A file written in place is complete once the writer closes it; one renamed into place
// arrives complete. A bare creation is followed by writes and their close, which count.
constexpr uint32_t kWrittenEvents = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr uint32_t kRemovedEvents = IN_DELETE | IN_MOVED_FROM;

}  // namespace

FileWatcher::~FileWatcher() {
    if (descriptor_ >= 0) close(descriptor_);
}

bool FileWatcher::watch(const std::string& path, std::string& reason) {
    descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0) {
        reason = std::string("cannot watch for changes: ") + std::strerror(errno);
        return false;
    }
    const std::string folder = ofFolderOf(path);
    if (inotify_add_watch(descriptor_, folder.c_str(), kWrittenEvents | kRemovedEvents) < 0) {
        reason = "cannot watch " + folder + " for changes: " + std::strerror(errno);
        close(descriptor_);
        descriptor_ = -1;
        return false;
    }
    name_ = ofFileNameOf(path);
    return true;
}

FileWatcher::Change FileWatcher::look() {
    if (descriptor_ < 0) return Change::None;
    Change change = Change::None;
    // Aligned for the event structure; large enough for many events with long names.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + 256)];
    for (;;) {
        const ssize_t length = read(descriptor_, buffer, sizeof(buffer));
        if (length <= 0) break;  // EAGAIN: the queue is empty
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // A full queue lost events, maybe the file's: reading it again is always safe.
            if (event->mask & IN_Q_OVERFLOW) change = Change::Written;
            if (event->len == 0 || name_ != event->name) continue;
            if (event->mask & kWrittenEvents) change = Change::Written;
            if (event->mask & kRemovedEvents) change = Change::Removed;
        }
    }
    return change;
}
