#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "PlayerOptions.h"

namespace {

// -I folders come in their order, then KELVRA_INCLUDE_PATH's, its empty entries left out.
TEST(PlayerOptionsTest, IncludeFoldersAreTheOptionsThenTheEnvironmentsInOrder) {
    ASSERT_EQ(setenv("KELVRA_INCLUDE_PATH", "/env/one::/env/two:", 1), 0);
    const PlayerOptionsResult parsed =
        parsePlayerOptions({"a.frag", "-I", "lib", "--size", "8x8", "-I", "/shared/lygia"});
    unsetenv("KELVRA_INCLUDE_PATH");
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.includeFolders,
              (std::vector<std::string>{"lib", "/shared/lygia", "/env/one", "/env/two"}));
    EXPECT_NE(parsePlayerOptions({"a.frag", "-I"}).error, "");
}

}  // namespace
