// SPDX-License-Identifier: GPL-2.0-or-later
// Outlines of ellipses and circles, and the arcs cut from them by angle.
#pragma once
#include <vector>

#include "pc/graph/Raster.h"

namespace graph {

inline constexpr int FullTurn = 360;  // degrees

// The outline of the ellipse with half-width a and half-height b about the origin, as offsets
// with y pointing up: each pixel once, and 8-connected all round, so a 4-connected fill inside
// cannot get out. Its four axis points (±a, 0) and (0, ±b) are always on it.
std::vector<Point> EllipseOutline(int a, int b);

// For each row offset dy = 0..b of the outline above, the smallest |x| it reaches on that row:
// the pixels with |x| below it, strictly inside the outline, are the ellipse's interior.
std::vector<int> EllipseInnerEdge(int a, int b);

// Angles in degrees counter-clockwise from 3 o'clock, with y pointing up.
class AngleRange {
public:
    AngleRange(int start, int end);
    bool Full() const { return full_; }
    bool Contains(Point offset) const;
    double Start() const { return start_; }
    double End() const { return end_; }

private:
    bool full_;
    double start_;
    double end_;  // start_ <= end_ < start_ + 360
};

// The angle of an offset about the origin, 0 to below 360; exact on the axes.
double AngleOf(Point offset);

}  // namespace graph
