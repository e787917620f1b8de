/*
 * Draws the results as one SVG text, built by joining strings. A first pass over the rows fixes
 * the logarithmic axis, because no bar can be placed before the range of times is known. A second
 * pass writes headings and bars while a running y moves down the page. The final y then decides
 * the height of the picture and how far the grid lines reach, which is why the body is built
 * before the grid and the opening tag.
 */
#include "BenchPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "BenchComparison.h"
#include "BenchPathList.h"

namespace {

constexpr double kLabelsWidth = 250;  // room for "1920x1080 pass:window-draw" at 13 px
constexpr double kAxisWidth = 560;
constexpr double kValuesWidth = 110;
constexpr double kRowHeight = 20;
constexpr double kBarHeight = 14;
// Leaves room for the two title lines, at 24 and 42, and for the upper tick labels at 60.
constexpr double kTop = 70;
constexpr double kWidth = kLabelsWidth + kAxisWidth + kValuesWidth;

// The pattern must have exactly one conversion, for a double. Text beyond 63 characters is cut
// off.
std::string number(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

// Makes text fit to stand between tags. Quotes are left as they are, so the result is not meant
// for attribute values.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

// Milliseconds as a reader would write them: three significant digits at most.
std::string milliseconds(double ms) {
    // For example 123.4 gives "123", 12.34 gives "12.3" and 1.234 gives "1.23". Below 1 the digits
    // are counted from the first nonzero one, so 0.01234 gives "0.0123" where two decimals would
    // leave "0.01".
    if (ms >= 100) return number("%.0f", ms);
    if (ms >= 10) return number("%.1f", ms);
    if (ms >= 1) return number("%.2f", ms);
    return number("%.3g", ms);
}

const char* colourOf(const std::string& row) {
    const BenchPathInfo* path = findPathOfRow(row);
    // Rows that no path lists are drawn in grey.
    return path ? path->colour : "#555555";
}

// The axis: whole decades of milliseconds that hold every frame's time.
struct LogAxis {
    // These defaults, 0.1 to 100 ms, serve when there is no measured time to go by.
    int lowDecade = -1, highDecade = 2;

    // Maps a time to a horizontal position. With the default decades, 10 ms lies at (1 + 1) / 3 of
    // the axis, so at 250 + 373.3 = 623.3. The clamp keeps times outside the range on the edges,
    // including 0, whose logarithm is minus infinity.
    double x(double ms) const {
        const double at = (std::log10(ms) - lowDecade) / (highDecade - lowDecade);
        return kLabelsWidth + std::clamp(at, 0.0, 1.0) * kAxisWidth;
    }
};

LogAxis axisFor(const BenchResults& results) {
    double smallest = std::numeric_limits<double>::max(), largest = 0;
    for (const ResultRow& row : results.rows) {
        // A time of zero or less has no place on a logarithmic scale, so such a row does not
        // influence the range.
        if (!row.figures.measured || row.figures.min <= 0) continue;
        smallest = std::min(smallest, row.figures.min);
        largest = std::max(largest, row.figures.max);
    }
    if (largest == 0) return {};
    // The shortest bar keeps some length, the longest whisker some room before the edge.
    LogAxis axis{static_cast<int>(std::floor(std::log10(smallest / 1.5))),
                 static_cast<int>(std::ceil(std::log10(largest * 1.05)))};
    // x() divides by the number of decades, so there must be at least one. Times from 2 to 40 ms
    // give floor(log10(1.33)) = 0 and ceil(log10(42)) = 2, an axis from 1 to 100 ms.
    axis.highDecade = std::max(axis.highDecade, axis.lowDecade + 1);
    return axis;
}

std::string gridAndTicks(const LogAxis& axis, double bottom) {
    std::string svg;
    for (int decade = axis.lowDecade; decade <= axis.highDecade; ++decade) {
        for (const int step : {1, 2, 5}) {
            const double ms = step * std::pow(10.0, decade);
            // The last decade gets only its first line: 2 and 5 times it lie beyond the axis and
            // would be clamped onto its right edge. Decades 0 to 2 thus give lines at 1, 2, 5, 10,
            // 20, 50 and 100.
            if (decade == axis.highDecade && step > 1) break;
            const std::string x = number("%.1f", axis.x(ms));
            svg += "<line x1=\"" + x + "\" y1=\"" + number("%.0f", kTop - 6) + "\" x2=\"" + x +
                   "\" y2=\"" + number("%.0f", bottom) + "\" stroke=\"" +
                   (step == 1 ? "#bbbbbb" : "#e6e6e6") + "\"/>\n";
            // Only powers of ten are labelled, once above the bars and once below them.
            if (step != 1) continue;
            for (const double y : {kTop - 10, bottom + 16}) {
                svg += "<text x=\"" + x + "\" y=\"" + number("%.0f", y) +
                       "\" text-anchor=\"middle\" fill=\"#444\">" +
                       number("%.10g", std::pow(10.0, decade)) + "</text>\n";
            }
        }
    }
    return svg;
}

// Serves both as the heading and as the key by which benchPlot notices that a new group begins.
std::string groupTitle(const ResultRow& row, bool withThreads) {
    std::string title = row.size.name();
    if (withThreads) title += ", " + std::to_string(row.threads) + " threads";
    return title;
}

std::string bar(const ResultRow& row, const LogAxis& axis, double y) {
    const Figures& f = row.figures;
    // SVG places text by its baseline, so the 4 pixels below the row's middle make it look
    // centred.
    const std::string middle = number("%.1f", y + kRowHeight / 2 + 4);
    std::string svg = "<text x=\"" + number("%.0f", kLabelsWidth - 8) + "\" y=\"" + middle +
                      "\" text-anchor=\"end\">" + escaped(row.path) + "</text>\n";
    // Returns before any figure is used, since a failed row has no times to place.
    if (!f.measured) {
        return svg + "<text x=\"" + number("%.0f", kLabelsWidth + 4) + "\" y=\"" + middle +
               "\" fill=\"#b00020\">failed</text>\n";
    }
    const double barTop = y + (kRowHeight - kBarHeight) / 2, centre = y + kRowHeight / 2;
    // The bar starts at the left edge of the axis, which stands for the lowest decade and not for
    // zero, so its width is a distance on the logarithmic scale.
    svg += "<rect class=\"bar\" x=\"" + number("%.1f", kLabelsWidth) + "\" y=\"" +
           number("%.1f", barTop) + "\" width=\"" +
           number("%.1f", axis.x(f.median) - kLabelsWidth) + "\" height=\"" +
           number("%.0f", kBarHeight) + "\" fill=\"" + colourOf(row.path) + "\"><title>" +
           escaped(row.path) + ": median " + milliseconds(f.median) + " ms, min " +
           milliseconds(f.min) + ", max " + milliseconds(f.max) + "</title></rect>\n";
    svg += "<line x1=\"" + number("%.1f", axis.x(f.min)) + "\" y1=\"" + number("%.1f", centre) +
           "\" x2=\"" + number("%.1f", axis.x(f.max)) + "\" y2=\"" + number("%.1f", centre) +
           "\" stroke=\"#222\" stroke-width=\"1.5\"/>\n";
    // Starts the value past the end of both the bar and the whisker, so that neither runs through
    // the text.
    const double valueX = std::max(axis.x(f.median), axis.x(f.max)) + 6;
    const std::string earlier =
        row.earlierMedian > 0 ? " (" + ratioToEarlier(row) + " x earlier)" : "";
    return svg + "<text x=\"" + number("%.1f", valueX) + "\" y=\"" + middle + "\">" +
           milliseconds(f.median) + " ms" + earlier + "</text>\n";
}

}  // namespace

std::string benchPlot(const BenchResults& results) {
    const LogAxis axis = axisFor(results);
    std::string body;
    double y = kTop;
    std::string previousGroup;
    for (const ResultRow& row : results.rows) {
        const std::string group = groupTitle(row, results.threadsChosen);
        // Compares with the row just before, so rows of one group must be adjacent in the results;
        // otherwise the heading would appear again.
        if (group != previousGroup) {
            // The gap separates groups, so the first one goes without it.
            y += previousGroup.empty() ? 0 : 8;
            body += "<text x=\"10\" y=\"" + number("%.0f", y + 15) + "\" font-weight=\"bold\">" +
                    escaped(group) + "</text>\n";
            y += kRowHeight;
            previousGroup = group;
        }
        body += bar(row, axis, y);
        y += kRowHeight;
    }
    // The 56 pixels hold the lower tick labels, at y + 20, and the axis title, at y + 40.
    const double height = y + 56;
    body += "<text x=\"" + number("%.0f", kLabelsWidth + kAxisWidth / 2) + "\" y=\"" +
            number("%.0f", y + 40) +
            "\" text-anchor=\"middle\" fill=\"#444\">milliseconds</text>\n";
    // SVG paints in document order: the white background comes first, then the grid, then the bars
    // and texts on top of it.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number("%.0f", kWidth) +
           "\" height=\"" + number("%.0f", height) + "\" viewBox=\"0 0 " + number("%.0f", kWidth) +
           " " + number("%.0f", height) +
           "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"13\">\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
           "<text x=\"10\" y=\"24\" font-size=\"16\" font-weight=\"bold\">waterBench: "
           "milliseconds per frame (log scale)</text>\n"
           "<text x=\"10\" y=\"42\" fill=\"#444\">bar: median of the rounds; line: "
           "fastest to slowest frame</text>\n" +
           gridAndTicks(axis, y + 4) + body + "</svg>\n";
}
