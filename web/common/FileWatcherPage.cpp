// A page has no inotify: its files are the copies it made of its origin's, which nothing
// else writes, so a page's watcher refuses in one line and sees no change.
#include "FileWatcher.h"

FileWatcher::~FileWatcher() = default;

bool FileWatcher::watch(const std::string& path, std::string& reason) {
    reason = path + ": a page watches no files";
    return false;
}

FileWatcher::Change FileWatcher::look() {
    return Change::None;
}
