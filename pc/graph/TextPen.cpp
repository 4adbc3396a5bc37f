// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/graph/TextPen.h"

namespace graph {

// Maps font coordinates to the screen, draws through the raster and adds up the pixels it reports.
Point TextPen::Place(int x, int y) const {
    if (!vertical_) return {x, y};
    // With an extent of 10, font x 0 lands on row y_ + 9 and x 9 on row y_.
    return {x_ + y, y_ + extent_ - 1 - x};
}

void TextPen::Pixel(int x, int y) {
    const Point p = Place(x, y);
    plotted_ += raster_.Plot(p.x, p.y, colour_);
}

void TextPen::Line(int x1, int y1, int x2, int y2) {
    const Point a = Place(x1, y1), b = Place(x2, y2);
    plotted_ += raster_.Line(a.x, a.y, b.x, b.y, colour_);
}

}  // namespace graph
