#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

using Arguments = std::vector<std::string>;

// A table with a flag, a number, a text and positional arguments, recording what it took.
struct Taken {
    bool flag = false;
    int number = 0;
    std::string text;
    std::vector<std::string> positional;
};

CommandLine tableFor(Taken& taken, bool withPositional, const std::string& optionPrefix = "--") {
    CommandLine commandLine;
    commandLine.addFlag("--flag", [&taken] { taken.flag = true; });
    commandLine.addValue("--number", storeWholeNumber("--number", taken.number));
    commandLine.addValue("--text", storeText("--text", taken.text));
    if (withPositional) {
        commandLine.setPositional(
            [&taken](const std::string& value) {
                if (value == "bad") return std::string("bad positional");
                taken.positional.push_back(value);
                return std::string();
            },
            optionPrefix);
    }
    return commandLine;
}

TEST(CommandLine, TakesFlagsValuesAndPositionalsInAnyOrder) {
    Taken taken;
    CommandLine commandLine = tableFor(taken, true);
    EXPECT_EQ(commandLine.parse({"a", "--number", "3", "-x", "--flag", "--text", "--flag"}), "");
    EXPECT_TRUE(taken.flag);
    EXPECT_EQ(taken.number, 3);
    EXPECT_EQ(taken.text, "--flag");
    EXPECT_EQ(taken.positional, (Arguments{"a", "-x"}));
    EXPECT_FALSE(commandLine.helpAsked());
}

TEST(CommandLine, HelpStopsParsingWhereItStands) {
    for (const char* help : {"--help", "-h"}) {
        Taken taken;
        CommandLine commandLine = tableFor(taken, false);
        EXPECT_EQ(commandLine.parse({"--flag", help, "--unknown"}), "");
        EXPECT_TRUE(commandLine.helpAsked());
        EXPECT_TRUE(taken.flag);
    }
}

// --midi alone takes the first port, --midi NAME a named one: the value is taken only when
// the next argument is not an option.
TEST(CommandLine, AnOptionalValueIsTakenUnlessAnOptionOrNothingFollows) {
    struct Case {
        Arguments arguments;
        std::vector<std::string> values;
        Arguments positional;
    } cases[] = {
        {{"--port"}, {""}, {}},
        {{"--port", "knobs", "a"}, {"knobs"}, {"a"}},
        {{"--port", "--flag", "a"}, {""}, {"a"}},
        {{"--port", "-x"}, {""}, {"-x"}},
    };
    for (const Case& each : cases) {
        Taken taken;
        CommandLine commandLine = tableFor(taken, true, "--");
        std::vector<std::string> values;
        commandLine.addOptionalValue("--port", [&values](const std::string& value) {
            values.push_back(value);
            return std::string();
        });
        EXPECT_EQ(commandLine.parse(each.arguments), "");
        EXPECT_EQ(values, each.values) << each.arguments.size();
        EXPECT_EQ(taken.positional, each.positional) << each.arguments.size();
    }
}

struct RefusedCase {
    const char* name;
    bool withPositional;
    const char* optionPrefix;
    bool unknownTakesAValue;
    Arguments arguments;
    const char* error;
};

class RefusedCommandLine : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, SaysWhatIsWrong) {
    const RefusedCase& c = GetParam();
    Taken taken;
    CommandLine commandLine = tableFor(taken, c.withPositional, c.optionPrefix);
    if (c.unknownTakesAValue) commandLine.setUnknownOptionsTakeAValue();
    EXPECT_EQ(commandLine.parse(c.arguments), c.error);
}

const RefusedCase kRefused[] = {
    {"Unknown", false, "--", false, {"--colour", "red"}, "unknown option \"--colour\""},
    {"UnknownAtTheEnd", false, "--", false, {"--colour"}, "unknown option \"--colour\""},
    {"UnknownTakingAValue", false, "--", true, {"--colour", "red"}, "unknown option \"--colour\""},
    {"UnknownTakingAValueAtTheEnd", false, "--", true, {"--colour"}, "--colour needs a value"},
    {"PositionalWithoutHandler", false, "--", false, {"a"}, "unknown option \"a\""},
    {"SingleDashIsAnOption", true, "-", false, {"-x"}, "unknown option \"-x\""},
    {"PositionalRefused", true, "--", false, {"ok", "bad", "--nope"}, "bad positional"},
    {"MissingValue", false, "--", false, {"--number"}, "--number needs a value"},
    {"BadNumber",
     false,
     "--",
     false,
     {"--number", "0"},
     "--number: \"0\" is not a whole number of at least 1"},
    {"EmptyText", false, "--", false, {"--text", ""}, "--text needs a value that is not empty"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedCommandLine, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
