#pragma once

#include <string>
#include <vector>

// Tells, without blocking, whether a file changed since the last look. It watches the
// file's folder through inotify rather than the file itself, so that an editor that saves
// by writing a new file and renaming it over the old one, or by deleting and recreating
// it, is seen as well as one that writes in place. Nothing polls in the background: the
// kernel queues the folder's events and each look drains them.
//
// What is watched is the file at the path given: when that is a symbolic link, the folder
// of the file it leads to is watched too (edits land there), and whenever the link
// changes it is followed again. A folder that is renamed or deleted counts as the file
// removed; each look then tries to watch the path's folder again, and once it is back the
// file counts as written if it is there.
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
    // One folder watched for one name in it; the link's folder and its target's may be one
    // folder, and so one watch descriptor.
    struct Place {
        int watch;
        std::string name;
    };

    // Watches the path's folder and, through a link, the target's; false with the reason
    // when either cannot be watched (gone, or the link leads nowhere).
    bool watchPlaces(std::string& reason);
    bool addPlace(const std::string& path, std::vector<Place>& places, std::string& reason) const;
    void forgetPlaces(const std::vector<Place>& kept);
    Change changeFrom(int watch, uint32_t mask, const char* name);

    int descriptor_ = -1;
    std::string path_;
    std::vector<Place> places_;
    // The places must be found again: a link at the path may lead elsewhere now.
    bool placesStale_ = false;
    // A watched folder went away and is not watched again yet (or the link leads nowhere).
    bool folderAway_ = false;
};
