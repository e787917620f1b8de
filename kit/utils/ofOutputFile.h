#pragma once

#include <cstdio>
#include <string>

// A file that appears under its name only when it is complete. It is written beside its
// target under a temporary name (same folder, so the final rename cannot cross file
// systems) and renamed over the target by commit(). Until then the target, if it
// existed, is untouched; a file that is dropped, fails, or whose process ends through
// exit() (the kit's path for SIGINT and SIGTERM) leaves no temporary behind.
//
// Only regular files are replaced: a target that exists and is anything else (a
// directory, a device such as /dev/full, a FIFO) is refused before anything is written,
// so a failed write can never remove it. A symbolic link is followed: the file it
// points to is replaced and the link stays.
class ofOutputFile {
public:
    ofOutputFile() = default;
    ~ofOutputFile();
    ofOutputFile(const ofOutputFile&) = delete;
    ofOutputFile& operator=(const ofOutputFile&) = delete;

    // Creates the temporary file; false and a one-line reason when the target cannot be
    // written (no folder, no permission, not a regular file, ...). A second open drops
    // what the first one wrote.
    bool open(const std::string& target, std::string& reason);
    bool isOpen() const { return stream_ != nullptr; }

    // The temporary file, for writers that take a stdio stream or reopen it by name.
    FILE* file() const { return stream_; }
    const std::string& temporaryPath() const { return temporary_; }
    const std::string& targetPath() const { return target_; }

    // Flushes, closes and renames into place; false and a reason when any write failed.
    // The file is dropped either way once commit returns.
    bool commit(std::string& reason);
    // Removes the temporary file; the target stays as it was.
    void drop();

    // For a file that is worth keeping before it is complete (a recording): flushes what
    // was written and renames the temporary over the target now. Writing goes on into the
    // file under its own name; commit() then flushes and closes it, and drop() closes it
    // and leaves it as it stands. False and a reason when the flush or the rename failed
    // (the file is dropped then).
    bool publish(std::string& reason);
    bool isPublished() const { return isOpen() && temporary_.empty(); }
    // Whether the path the file is written under (the temporary, or the target once
    // published) still names it: false once it was removed or renamed, or its folder was.
    bool isStillInPlace() const;

private:
    bool renameIntoPlace(std::string& reason);

    std::string target_;
    std::string temporary_;
    FILE* stream_ = nullptr;
};

// Whether two paths name one file, so that writing one would destroy the other: the same
// device and inode when both exist (through symbolic and hard links alike), else the same
// name in the same folder once links and "." or ".." in the folder are resolved. An
// existing file and a missing one are never the same.
bool ofIsSameFile(const std::string& first, const std::string& second);
