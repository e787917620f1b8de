/*
 * Checks the benchmark tool's parts without running a benchmark: option parsing, the JSON and
 * table reports, the SVG plot, the list of paths and the comparison with an earlier run. Most
 * report tests start from someResults(), whose round medians make the expected ratios and bar
 * lengths easy to work out by hand. They compare exact pieces of the output text, so a change of
 * column order, spacing or number of decimals fails here. The comparison tests also write files to
 * the test framework's temporary folder and read them back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "BenchComparison.h"
#include "BenchOptions.h"
#include "BenchPathList.h"
#include "BenchPlot.h"
#include "BenchReport.h"

namespace {

// The default memory figure appears as 100.000 in the JSON and 100.0 in the tables that the tests
// below expect.
Figures measured(double median, double min, double max, double rss = 100) {
    Figures figures;
    figures.median = median;
    figures.min = min;
    figures.max = max;
    figures.peakRssMiB = rss;
    figures.measured = true;
    return figures;
}

// Sets no times and leaves the measured flag at its default. Memory is filled in all the same,
// because a failed row still reports it.
Figures failed(const std::string& reason) {
    Figures figures;
    figures.failure = reason;
    figures.peakRssMiB = 50;
    return figures;
}

// Medians of 1, 10 and 100 are a factor of ten apart, which the plot test relies on. The failed
// row comes last, so the comparison test can drop it with pop_back, and its reason holds quotes so
// that JSON escaping is exercised. Tests also reach kit-frame as rows[1], so the order matters.
BenchResults someResults() {
    BenchResults results;
    const BenchSize size{64, 32};
    results.rows = {{size, 0, "kit-update", measured(1, 0.5, 2)},
                    {size, 0, "kit-frame", measured(10, 8, 20)},
                    {size, 0, "raw-gl-update", measured(100, 90, 150)},
                    {size, 0, "cpu-1", failed("a \"quoted\" reason")}};
    return results;
}

TEST(BenchOptions, ThreadsPathsPassesAndOutputs) {
    // --passes takes no value: were it to swallow the next word, --plot would be lost. 100000 is
    // the largest frame count accepted, as the refused cases below show.
    const BenchOptionsResult result =
        parseBenchOptions({"--threads", "all,2", "--paths", "kit-frame,cpu-1", "--passes", "--plot",
                           "p.svg", "--markdown", "t.md", "--frames", "100000"});
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.options.threads, (std::vector<unsigned>{kAllThreads, 2}));
    EXPECT_EQ(result.options.paths, (std::vector<std::string>{"kit-frame", "cpu-1"}));
    EXPECT_TRUE(result.options.passes);
    EXPECT_EQ(result.options.plot, "p.svg");
    EXPECT_EQ(result.options.markdown, "t.md");
    EXPECT_EQ(result.options.frames, 100000);
}

// errorMentions is looked for anywhere in the error. It must not be empty, since an empty text is
// found in every string, even in the empty error of an accepted line.
struct RefusedLine {
    std::vector<std::string> arguments;
    std::string errorMentions;
};

class BenchOptionsRefusedToo : public testing::TestWithParam<RefusedLine> {};

TEST_P(BenchOptionsRefusedToo, WithAnErrorNamingTheProblem) {
    const BenchOptionsResult result = parseBenchOptions(GetParam().arguments);
    EXPECT_NE(result.error.find(GetParam().errorMentions), std::string::npos)
        << "error was: \"" << result.error << "\"";
}

// The two large frame counts fail differently: 2147483647 still fits a 32-bit int and is over the
// limit, while the twenty-digit one does not fit even 64 bits. "2," stands for a list with an
// empty last item, and the repeated "all" has another count between, so comparing neighbours would
// not find it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BenchOptionsRefusedToo,
    testing::Values(RefusedLine{{"--frames", "2147483647"}, "too large (at most 100000)"},
                    RefusedLine{{"--frames", "99999999999999999999"}, "too large"},
                    RefusedLine{{"--frames", "-3"}, "not a whole number"},
                    RefusedLine{{"--threads", "0"}, "--threads"},
                    RefusedLine{{"--threads", "2,"}, "--threads"},
                    RefusedLine{{"--threads", "5000"}, "too large (at most 1024)"},
                    RefusedLine{{"--threads", "2,2"}, "\"2\" is given twice"},
                    RefusedLine{{"--threads", "all,3,all"}, "\"all\" is given twice"},
                    RefusedLine{{"--paths", "kit-update,gpu"}, "unknown path \"gpu\""},
                    RefusedLine{{"--json", ""}, "empty"},
                    RefusedLine{{"--child", "cpu-1", "--sizes", "8x8", "--threads", "1,2"},
                                "one thread count"}));

TEST(BenchReport, FailedRowsKeepTheirReasonInTheJsonAndSayFailedInTheTable) {
    const BenchResults results = someResults();
    const std::string json = benchJson(results);
    EXPECT_NE(json.find("{\"size\": \"64x32\", \"path\": \"kit-update\", \"median_ms\": 1.000000, "
                        "\"min_ms\": 0.500000, \"max_ms\": 2.000000, \"peak_rss_mib\": 100.000}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"size\": \"64x32\", \"path\": \"cpu-1\", \"error\": \"a \\\"quoted\\\" "
                        "reason\", \"peak_rss_mib\": 50.000}"),
              std::string::npos)
        << json;
    const std::string tables = benchTables(results);
    // "failed" takes the place of the median, and the cells for the fastest and slowest times stay
    // blank.
    EXPECT_NE(tables.find("| 64x32 | cpu-1 | failed | | | 50.0 |\n"), std::string::npos) << tables;
    // The best CPU figure is missing, so the ratios that need it are too.
    EXPECT_NE(tables.find("| 64x32 | 0.01 | - | - | - |"), std::string::npos) << tables;
}

// Without a measured update there is no figure per pixel either.
TEST(BenchReport, AnUnmeasuredUpdateHasNoFigurePerPixel) {
    BenchResults results = someResults();
    for (ResultRow& row : results.rows) {
        // Blank figures have no failure text either, so this row is unmeasured rather than failed.
        if (row.path == "kit-update") row.figures = Figures{};
    }
    const std::string tables = benchTables(results);
    EXPECT_NE(tables.find("| 64x32 | - | - | - | - | - | 64 |"), std::string::npos) << tables;
}

TEST(BenchReport, ChosenThreadCountsGetAColumnAndAJsonField) {
    BenchResults results = someResults();
    results.threadsChosen = true;
    for (ResultRow& row : results.rows) row.threads = 2;
    // The count stands between size and path. Without threadsChosen the path follows the size
    // directly, as the failed row's test above expects.
    EXPECT_NE(benchTables(results).find("| 64x32 | 2 | kit-update | 1.000 |"), std::string::npos);
    EXPECT_NE(benchJson(results).find("\"path\": \"kit-update\", \"threads\": 2,"),
              std::string::npos);
}

// Reads the bar lengths back in drawing order. [^>]* keeps a match inside one tag, and the space
// before width keeps out names such as stroke-width. The iterator refers to both the text and the
// regex, so the regex has to be a named variable that outlives the loop.
std::vector<double> barWidths(const std::string& svg) {
    const std::regex bar("<rect class=\"bar\"[^>]* width=\"([0-9.]+)\"");
    std::vector<double> widths;
    for (auto match = std::sregex_iterator(svg.begin(), svg.end(), bar);
         match != std::sregex_iterator(); ++match) {
        widths.push_back(std::stod((*match)[1]));
    }
    return widths;
}

TEST(BenchPlot, BarsAreLogarithmicAndEveryRowIsLabelled) {
    const std::string svg = benchPlot(someResults());
    // Searching backwards from position 0 can only match at the very start, so this means "begins
    // with".
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    const std::vector<double> widths = barWidths(svg);
    // Stops the test here if the count is wrong, because the indexes below need three bars. The
    // failed cpu-1 row has none.
    ASSERT_EQ(widths.size(), 3u) << "one bar for each measured row";
    // Medians of 1, 10 and 100 ms: each decade is as long as the next (to the 0.1 px the
    // coordinates are written with, twice).
    EXPECT_GT(widths[1] - widths[0], 50);
    // Equal steps alone would also hold for bars of equal length, which the check for more than 50
    // rules out.
    EXPECT_NEAR(widths[1] - widths[0], widths[2] - widths[1], 0.2);
    // The angle brackets make each text a whole label. Times show three significant digits, so 1
    // ms is "1.00" and 100 ms is "100".
    for (const char* text : {">64x32<", ">kit-update<", ">raw-gl-update<", ">cpu-1<", ">failed<",
                             ">1.00 ms<", ">100 ms<"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }
}

// Compares addresses, not contents: the lookups have to return the very entries of the list that
// benchPaths() gives, not copies. A row name shared by two paths would fail too, as only one of
// them could be found by it.
TEST(BenchPathList, EachPathIsFoundByItsIdItsNameAndEachOfItsRows) {
    for (const BenchPathInfo& path : benchPaths()) {
        EXPECT_EQ(&benchPath(path.id), &path) << path.name;
        EXPECT_EQ(findBenchPath(path.name), &path) << path.name;
        for (const std::string& row : path.rows) EXPECT_EQ(findPathOfRow(row), &path) << row;
    }
    EXPECT_EQ(findPathOfRow("kit-passes"), nullptr);
}

// An earlier run read back from its own JSON file: each row gets this run's median over
// that one's, in the table's last column and beside the bar; rows the earlier run did not
// measure, or that failed now, show "-" and nothing.
TEST(BenchComparison, RatiosToAnEarlierRunFromItsJson) {
    BenchResults before = someResults();
    before.rows[1].figures = measured(40, 30, 50);  // kit-frame: 10 now, 40 then
    before.rows.pop_back();                         // cpu-1 was not measured then
    const std::string file = testing::TempDir() + "earlier-bench.json";
    // The unnamed stream is closed at the end of this statement, so the whole text is in the file
    // before it is read.
    std::ofstream(file) << benchJson(before);
    std::vector<EarlierRow> earlier;
    std::string reason;
    ASSERT_TRUE(readEarlierRun(file, earlier, reason)) << reason;
    ASSERT_EQ(earlier.size(), 3u);

    BenchResults now = someResults();
    // A row only this run has, for the case with nothing to divide by.
    now.rows.push_back({{64, 32}, 0, "floor", measured(0.5, 0.4, 0.6)});
    // Has to come before the reports: it puts the ratios into the results, and tables and plot
    // take them from there. kit-update gives 1 / 1 = 1.00 and kit-frame 10 / 40 = 0.25.
    compareWithEarlier(now, earlier);
    const std::string tables = benchTables(now);
    EXPECT_NE(tables.find("| peak RSS MiB | / earlier |"), std::string::npos) << tables;
    EXPECT_NE(tables.find("| kit-update | 1.000 | 0.500 | 2.000 | 100.0 | 1.00 |"),
              std::string::npos)
        << tables;
    EXPECT_NE(tables.find("| kit-frame | 10.000 | 8.000 | 20.000 | 100.0 | 0.25 |"),
              std::string::npos)
        << tables;
    EXPECT_NE(tables.find("| floor | 0.500 | 0.400 | 0.600 | 100.0 | - |"), std::string::npos)
        << tables;
    EXPECT_NE(benchPlot(now).find("10.0 ms (0.25 x earlier)"), std::string::npos);
    // Without a comparison the table is as it always was.
    EXPECT_EQ(benchTables(someResults()).find("earlier"), std::string::npos);
}

TEST(BenchComparison, AFileWithoutMeasuredRowsIsRefused) {
    std::vector<EarlierRow> earlier;
    std::string reason;
    EXPECT_FALSE(readEarlierRun("/nonexistent-dir-for-bench/none.json", earlier, reason));
    EXPECT_NE(reason.find("cannot read"), std::string::npos) << reason;
    const std::string file = testing::TempDir() + "not-a-bench.json";
    // A readable file in the report's own form, but its one row failed. It is refused for having
    // nothing to compare with, a different reason from the missing file above.
    std::ofstream(file) << "[\n  {\"size\": \"64x32\", \"path\": \"cpu-1\", \"error\": \"x\"}\n]\n";
    EXPECT_FALSE(readEarlierRun(file, earlier, reason));
    EXPECT_NE(reason.find("no measured row"), std::string::npos) << reason;
}

}  // namespace
