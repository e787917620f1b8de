/*
 * Points the kit's data root at a fresh folder for the object's lifetime. Nested objects must end
 * in reverse order, since each restores the root it found.
 */
#include "TemporaryDataFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "ofMain.h"

TemporaryDataFolder::TemporaryDataFolder(const std::string& label)
    : previousRoot_(ofGetDataPathRoot()) {
    std::string pattern = testing::TempDir() + label + "-XXXXXX";
    // mkdtemp replaces the X's inside pattern itself, so the buffer must be writable.
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << "no temporary folder for " << label;
    folder_ = made ? std::string(made) + "/" : testing::TempDir();
    ofSetDataPathRoot(folder_);
}

TemporaryDataFolder::~TemporaryDataFolder() {
    ofSetDataPathRoot(previousRoot_);
    std::error_code ignored;
    // The fallback folder is the shared temporary directory, which must not be deleted.
    if (folder_ != testing::TempDir()) std::filesystem::remove_all(folder_, ignored);
}

std::string TemporaryDataFolder::write(const std::string& name,
                                       const std::vector<unsigned char>& bytes) const {
    const std::string file = folder_ + name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file;
}
