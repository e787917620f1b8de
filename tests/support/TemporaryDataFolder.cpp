#include "TemporaryDataFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "ofMain.h"

TemporaryDataFolder::TemporaryDataFolder(const std::string& label)
    : previousRoot(ofGetDataPathRoot()) {
    std::string pattern = testing::TempDir() + label + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << "no temporary folder for " << label;
    folder = made ? std::string(made) + "/" : testing::TempDir();
    ofSetDataPathRoot(folder);
}

TemporaryDataFolder::~TemporaryDataFolder() {
    ofSetDataPathRoot(previousRoot);
    std::error_code ignored;
    if (folder != testing::TempDir()) std::filesystem::remove_all(folder, ignored);
}

std::string TemporaryDataFolder::write(const std::string& name,
                                       const std::vector<unsigned char>& bytes) const {
    const std::string file = folder + name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file;
}
