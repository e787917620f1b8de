#include "FileWatcher.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ofFilePath.h"

namespace {

// A file written in place is complete once the writer closes it; one renamed into place
// arrives complete. A bare creation is followed by writes and their close, which count;
// a symbolic link is complete when it is created.
constexpr uint32_t kWrittenEvents = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr uint32_t kRemovedEvents = IN_DELETE | IN_MOVED_FROM;
// The watched folder itself went away (renamed, deleted, its file system unmounted).
constexpr uint32_t kFolderGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
constexpr uint32_t kWatchedEvents =
    kWrittenEvents | kRemovedEvents | IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF;

bool isLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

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
    path_ = path;
    if (!watchPlaces(reason)) {
        close(descriptor_);
        descriptor_ = -1;
        return false;
    }
    return true;
}

// Watches already set on a folder are found again rather than made anew, so no event is
// lost while the places are renewed; only watches no longer needed are removed.
bool FileWatcher::watchPlaces(std::string& reason) {
    std::vector<Place> places;
    bool complete = addPlace(path_, places, reason);
    // Edits through a link land in the target's folder, which may be another one.
    if (complete && isLink(path_)) {
        char target[PATH_MAX];
        if (realpath(path_.c_str(), target) != nullptr) {
            complete = addPlace(target, places, reason);
        } else {
            reason = "cannot follow " + path_ + ": " + std::strerror(errno);
            complete = false;
        }
    }
    forgetPlaces(places);
    places_ = std::move(places);
    return complete;
}

bool FileWatcher::addPlace(const std::string& path, std::vector<Place>& places,
                           std::string& reason) const {
    const std::string folder = ofFolderOf(path);
    const int watch = inotify_add_watch(descriptor_, folder.c_str(), kWatchedEvents);
    if (watch < 0) {
        reason = "cannot watch " + folder + " for changes: " + std::strerror(errno);
        return false;
    }
    places.push_back({watch, ofFileNameOf(path)});
    return true;
}

// Removes the watches of the current places that `kept` does not use.
void FileWatcher::forgetPlaces(const std::vector<Place>& kept) {
    for (size_t i = 0; i < places_.size(); ++i) {
        const int watch = places_[i].watch;
        bool needed = false;
        for (const Place& place : kept) needed = needed || place.watch == watch;
        for (size_t j = 0; j < i; ++j) needed = needed || places_[j].watch == watch;
        if (!needed) inotify_rm_watch(descriptor_, watch);
    }
    places_.clear();
}

FileWatcher::Change FileWatcher::changeFrom(int watch, uint32_t mask, const char* name) {
    Change change = Change::None;
    for (size_t i = 0; i < places_.size(); ++i) {
        const Place& place = places_[i];
        if (place.watch != watch) continue;
        if (mask & kFolderGoneEvents) {
            // Until it is watched again, the folder counts as away; so does a link's target
            // that cannot be found.
            folderAway_ = true;
            change = Change::Removed;
            continue;
        }
        if (name == nullptr || place.name != name) continue;
        const bool atThePath = i == 0;
        // The path itself changed: a link there may lead to another file now.
        if (atThePath) placesStale_ = true;
        if (mask & kWrittenEvents) change = Change::Written;
        if (atThePath && (mask & IN_CREATE) && isLink(path_)) change = Change::Written;
        if (mask & kRemovedEvents) change = Change::Removed;
    }
    return change;
}

FileWatcher::Change FileWatcher::look() {
    if (descriptor_ < 0) return Change::None;
    Change change = Change::None;
    const auto note = [&change](Change seen) {
        if (seen != Change::None) change = seen;
    };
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
            note(changeFrom(event->wd, event->mask, event->len > 0 ? event->name : nullptr));
        }
    }
    if (placesStale_ || folderAway_) {
        std::string reason;
        const bool wasAway = folderAway_;
        folderAway_ = !watchPlaces(reason);
        placesStale_ = false;
        // Whatever was written while the folder was away raised no event here.
        if (wasAway && !folderAway_ && exists(path_)) change = Change::Written;
    }
    return change;
}
