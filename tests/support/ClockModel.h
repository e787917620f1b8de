#pragma once

// An independent CPU model of the seven-segment time read-out: the segments each digit
// lights come from the digit table, not from the closed-form conditions the program
// evaluates, and the geometry is the boxes with their 45-degree corner cuts.

// Whether a point is inside a cut box, or too close to an edge or cut line to say:
// there the GPU's float rounding may decide either way.
enum class BoxSide { Outside, Inside, Undecided };

struct CutBox {
    double x, y, w, h;
};

// `margin` is measured in the box's own units, like the edges themselves.
BoxSide sideOfCutBox(double qx, double qy, const CutBox& box, double margin);

struct ClockCoverage {
    double lit = 0;  // number of boxes covering the point, lit segments and the point
    bool undecided = false;
};

// Coverage of the point (px, py) of the unit square (y upwards) by the read-out of
// `time` seconds.
ClockCoverage clockCoverage(double px, double py, double time, double margin);

// The brightness factor of the read-out at `time`.
double clockPulse(double time);
