#pragma once

#include <string>
#include <vector>

// A data folder of its own for the length of a test: relative picture names resolve
// into it, and the kit's previous data folder comes back when it goes.
class TemporaryDataFolder {
public:
    explicit TemporaryDataFolder(const std::string& label);
    ~TemporaryDataFolder();
    TemporaryDataFolder(const TemporaryDataFolder&) = delete;
    TemporaryDataFolder& operator=(const TemporaryDataFolder&) = delete;

    // Writes the file into the folder and gives its full path.
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const;
    const std::string& path() const { return folder_; }

private:
    std::string folder_;
    std::string previousRoot_;
};
