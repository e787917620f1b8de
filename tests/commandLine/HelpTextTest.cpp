#include <gtest/gtest.h>

#include "HelpText.h"

namespace {

TEST(HelpText, DescriptionsStartAtTheColumnAndContinueThere) {
    const std::string text = HelpText(12)
                                 .line("usage: tool [options]")
                                 .option("--size", {"the size", "of the window"})
                                 .option("--fit none|cover", {"a long name, two spaces after"})
                                 .together("--every K --dir D", {"three spaces after"})
                                 .column(8)
                                 .option("--a", {"narrower"})
                                 .text("after\n")
                                 .usage();
    EXPECT_EQ(text,
              "usage: tool [options]\n"
              "  --size    the size\n"
              "            of the window\n"
              "  --fit none|cover  a long name, two spaces after\n"
              "  --every K --dir D   three spaces after\n"
              "  --a   narrower\n"
              "after\n");
}

TEST(HelpText, ANameThatFillsTheColumnStillStandsApart) {
    EXPECT_EQ(HelpText(8).option("--abcd", {"x"}).usage(), "  --abcd  x\n");
    EXPECT_EQ(HelpText(8).option("--abc", {"x"}).usage(), "  --abc x\n");
}

}  // namespace
