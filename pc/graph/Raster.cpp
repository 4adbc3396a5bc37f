// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/graph/Raster.h"

#include <algorithm>

namespace graph {

// Clips runs, rectangles, lines and outlines to the screen and adds up the pixels written.
// Rectangles and the horizontal edges of outlines go through Span, lines and upright edges through
// Plot.
std::uint32_t Raster::Span(int y, int x1, int x2, std::uint8_t colour) {
    if (y < 0 || y >= Framebuffer::Height) return 0;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, Framebuffer::Width - 1);
    if (x2 < x1) return 0;
    screen_.FillRun(x1, y, x2 - x1 + 1, colour);
    // Both ends count: -5..3 is cut to 0..3 and gives 4.
    return static_cast<std::uint32_t>(x2 - x1 + 1);
}

std::uint32_t Raster::Fill(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    std::uint32_t written = 0;
    // Cutting the rows first keeps far-off corners from costing a pass per unseen row.
    for (int y = std::max(y1, 0); y <= std::min(y2, Framebuffer::Height - 1); ++y)
        written += Span(y, x1, x2, colour);
    return written;
}

std::uint32_t Raster::Line(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    std::uint32_t written = 0;
    TraceLine(x1, y1, x2, y2, [&](int x, int y) { written += Plot(x, y, colour); });
    return written;
}

std::uint32_t Raster::Frame(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    std::uint32_t written = Span(y1, x1, x2, colour);
    // A frame one row high is complete; a second Span would count its pixels twice.
    if (y2 == y1) return written;
    written += Span(y2, x1, x2, colour);
    for (int y = y1 + 1; y < y2; ++y) {
        written += Plot(x1, y, colour);
        if (x2 != x1) written += Plot(x2, y, colour);
    }
    return written;
}

}  // namespace graph
