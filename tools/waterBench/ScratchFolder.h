#pragma once

#include <string>

// A folder of its own in the temporary directory ($TMPDIR, else /tmp), named
// waterBench-XXXXXX, removed with everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder() = default;
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // False, with the reason, when no folder could be made.
    bool create(std::string& reason);
    const std::string& path() const { return folder_; }

private:
    std::string folder_;
};
