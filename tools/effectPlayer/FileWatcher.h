#pragma once

#include <string>

// Tells, without blocking, whether a file changed since the last look. It watches the
// file's folder through inotify rather than the file itself, so that an editor that saves
// by writing a new file and renaming it over the old one, or by deleting and recreating
// it, is seen as well as one that writes in place. Nothing polls in the background: the
// kernel queues the folder's events and each look drains them.
class FileWatcher {
public:
    enum class Change { None, Written, Removed };

    FileWatcher() = default;
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Starts watching; false and a one-line reason when the folder cannot be watched.
    bool watch(const std::string& path, std::string& reason);

    // The last of what happened to the file since the previous look: Written when it was
    // written and closed, renamed into place or created, Removed when it was deleted or
    // renamed away. A write after a removal counts as Written and the other way round.
    Change look();

private:
    int descriptor_ = -1;
    std::string name_;
};
