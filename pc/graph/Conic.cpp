// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/graph/Conic.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace graph {

namespace {

// Tolerance when comparing a pixel's angle with the range's ends, in degrees.
constexpr double AngleSlack = 1e-9;

// How far (x, y) lies from the ellipse, to first order: |F| / |grad F| for
// F = b²x² + a²y² − a²b².
double Distance(double a2, double b2, int x, int y) {
    const double f = b2 * x * x + a2 * y * y - a2 * b2;
    const double gx = 2 * b2 * x, gy = 2 * a2 * y;
    const double g = std::sqrt(gx * gx + gy * gy);
    return g == 0 ? std::numeric_limits<double>::infinity() : std::abs(f) / g;
}

// The quarter from (a, 0) to (0, b): each step goes up, left or both, to whichever neighbour
// lies closest to the curve, so the path has no gaps and no pixel twice.
std::vector<Point> Quarter(int a, int b) {
    std::vector<Point> q;
    q.reserve(static_cast<std::size_t>(a + b + 1));
    if (a == 0 || b == 0) {
        for (int x = a; x > 0; --x) q.push_back({x, 0});
        for (int y = 0; y <= b; ++y) q.push_back({0, y});
        return q;
    }
    const double a2 = double(a) * a, b2 = double(b) * b;
    int x = a, y = 0;
    q.push_back({x, y});
    while (x > 0 || y < b) {
        Point best{x, y};
        double bestDistance = std::numeric_limits<double>::infinity();
        const Point candidates[] = {{x - 1, y + 1}, {x, y + 1}, {x - 1, y}};
        for (Point c : candidates) {
            if (c.x < 0 || c.y > b) continue;
            const double d = Distance(a2, b2, c.x, c.y);
            if (d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
        x = best.x;
        y = best.y;
        q.push_back(best);
    }
    return q;
}

}  // namespace

std::vector<Point> EllipseOutline(int a, int b) {
    const std::vector<Point> q = Quarter(a, b);
    std::vector<Point> outline;
    outline.reserve(q.size() * 4);
    // Counter-clockwise from 3 o'clock; each mirrored quarter leaves out the axis pixels that an
    // earlier one already holds.
    for (Point p : q) outline.push_back(p);
    for (auto p = q.rbegin(); p != q.rend(); ++p)
        if (p->x != 0) outline.push_back({-p->x, p->y});
    for (Point p : q)
        if (p.y != 0) outline.push_back({-p.x, -p.y});
    for (auto p = q.rbegin(); p != q.rend(); ++p)
        if (p->x != 0 && p->y != 0) outline.push_back({p->x, -p->y});
    return outline;
}

std::vector<int> EllipseInnerEdge(int a, int b) {
    std::vector<int> edge(static_cast<std::size_t>(b) + 1, a);
    for (Point p : Quarter(a, b))
        if (p.x < edge[p.y]) edge[p.y] = p.x;
    return edge;
}

AngleRange::AngleRange(int start, int end)
    : full_(end - start >= FullTurn), start_(start % FullTurn), end_(end % FullTurn) {
    if (end_ < start_) end_ += FullTurn;
}

bool AngleRange::Contains(Point offset) const {
    if (full_ || (offset.x == 0 && offset.y == 0)) return true;
    const double angle = AngleOf(offset);
    return (angle >= start_ - AngleSlack && angle <= end_ + AngleSlack) ||
           (angle + FullTurn >= start_ - AngleSlack && angle + FullTurn <= end_ + AngleSlack);
}

double AngleOf(Point offset) {
    if (offset.y == 0) return offset.x >= 0 ? 0 : 180;
    if (offset.x == 0) return offset.y > 0 ? 90 : 270;
    const double degrees = std::atan2(offset.y, offset.x) * 180 / std::numbers::pi;
    return degrees < 0 ? degrees + FullTurn : degrees;
}

}  // namespace graph
