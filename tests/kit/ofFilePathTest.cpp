#include <gtest/gtest.h>

#include "ofFilePath.h"

namespace {

TEST(ofFilePath, FolderAndNameAreEitherSideOfTheLastSlash) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"shader.frag", ".", "shader.frag"},
        {"/shader.frag", "/", "shader.frag"},
        {"a/b/c.png", "a/b", "c.png"},
        {"/tmp/x/", "/tmp/x", ""},
        {"", ".", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ofFolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(ofFileNameOf(c.path), c.name) << c.path;
    }
}

}  // namespace
