#include "ClockModel.h"

#include <algorithm>
#include <cmath>

namespace {

enum Segment { top, upperRight, lowerRight, bottom, lowerLeft, upperLeft, middle, segmentCount };

// In each digit's cell, y upwards.
constexpr CutBox kSegmentBoxes[segmentCount] = {
    {0.05, 0.9, 0.9, 0.1},  {0.9, 0.52, 0.1, 0.39}, {0.9, 0.08, 0.1, 0.39}, {0.05, 0.0, 0.9, 0.1},
    {0.0, 0.08, 0.1, 0.39}, {0.0, 0.52, 0.1, 0.39}, {0.05, 0.45, 0.9, 0.1}};

// The segments of each digit, in the order of the enum: the usual seven-segment shapes,
// except that 6 has no top bar and 9 no bottom bar.
constexpr bool kDigitSegments[10][segmentCount] = {
    {1, 1, 1, 1, 1, 1, 0}, {0, 1, 1, 0, 0, 0, 0}, {1, 1, 0, 1, 1, 0, 1}, {1, 1, 1, 1, 0, 0, 1},
    {0, 1, 1, 0, 0, 1, 1}, {1, 0, 1, 1, 0, 1, 1}, {0, 0, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0, 1, 1}};

constexpr double kCellWidth = 0.09, kCellHeight = 0.1, kCellBottom = 0.5;
constexpr CutBox kDecimalPoint{0.5, 0.5, 0.01, 0.01};

struct Place {
    double left;
    double scale;      // the digit shown is that of the integer part of time * scale
    double shownFrom;  // no leading zeros: the place shows from this time on
};
constexpr Place kPlaces[] = {{0.2, 0.01, 100}, {0.3, 0.1, 10}, {0.4, 1, 0}, {0.52, 10, 0}};

int digitAt(double time, double scale) {
    return static_cast<int>(std::fmod(std::floor(time * scale), 10.0));
}

void addBox(ClockCoverage& coverage, double qx, double qy, const CutBox& box, double margin) {
    switch (sideOfCutBox(qx, qy, box, margin)) {
        case BoxSide::Inside:
            coverage.lit += 1;
            break;
        case BoxSide::Undecided:
            coverage.undecided = true;
            break;
        case BoxSide::Outside:
            break;
    }
}

}  // namespace

BoxSide sideOfCutBox(double qx, double qy, const CutBox& box, double margin) {
    const double trim = std::min(box.w, box.h) * 0.5;
    const double dx = std::min(qx - box.x, box.x + box.w - qx);
    const double dy = std::min(qy - box.y, box.y + box.h - qy);
    const double cut = dx + dy - trim;
    if (dx > margin && dy > margin && cut > margin) return BoxSide::Inside;
    if (dx <= -margin || dy <= -margin || cut <= -margin) return BoxSide::Outside;
    return BoxSide::Undecided;
}

ClockCoverage clockCoverage(double px, double py, double time, double margin) {
    ClockCoverage coverage;
    for (const Place& place : kPlaces) {
        if (time < place.shownFrom) continue;
        const bool* lit = kDigitSegments[digitAt(time, place.scale)];
        const double qx = (px - place.left) / kCellWidth;
        const double qy = (py - kCellBottom) / kCellHeight;
        for (int s = 0; s < segmentCount; ++s) {
            if (lit[s]) addBox(coverage, qx, qy, kSegmentBoxes[s], margin);
        }
    }
    addBox(coverage, px, py, kDecimalPoint, margin);
    return coverage;
}

double clockPulse(double time) {
    return std::fabs(std::sin(time * 0.5)) + 0.5;
}
