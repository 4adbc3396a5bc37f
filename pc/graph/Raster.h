// SPDX-License-Identifier: GPL-2.0-or-later
// Plotting on the framebuffer: every primitive clips to the screen and says how many pixels it
// wrote, so the library can charge the work without counting pixel by pixel.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "pc/Framebuffer.h"

namespace graph {

struct Point {
    int x;
    int y;
    friend bool operator==(Point, Point) = default;
    friend auto operator<=>(Point, Point) = default;
};

// Visits each pixel of the line from (x1, y1) to (x2, y2) once. The line is traced from the same
// end whichever way it is given, so a line and its reverse cover the same pixels.
template <typename Visit>
void TraceLine(int x1, int y1, int x2, int y2, Visit&& visit) {
    const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
    if (steep ? y1 > y2 : x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    const int major = steep ? dy : dx, minor = steep ? dx : dy;
    int error = major / 2;
    int x = x1, y = y1;
    for (int i = 0; i <= major; ++i) {
        visit(x, y);
        if (i == major) break;
        error -= minor;
        if (error < 0) {
            error += major;
            steep ? x += sx : y += sy;
        }
        steep ? y += sy : x += sx;
    }
}

class Raster {
public:
    explicit Raster(Framebuffer& screen) : screen_(screen) {}

    // 1 when the pixel lay on the screen and was written, else 0.
    std::uint32_t Plot(int x, int y, std::uint8_t colour) {
        if (!Framebuffer::Inside(x, y)) return 0;
        screen_.Set(x, y, colour);
        return 1;
    }
    // The pixels x1..x2 of row y (x1 <= x2).
    std::uint32_t Span(int y, int x1, int x2, std::uint8_t colour);
    // The rectangle with corners (x1, y1) and (x2, y2), both included, in either order.
    std::uint32_t Fill(int x1, int y1, int x2, int y2, std::uint8_t colour);
    std::uint32_t Line(int x1, int y1, int x2, int y2, std::uint8_t colour);
    // The outline of the rectangle, each pixel once.
    std::uint32_t Frame(int x1, int y1, int x2, int y2, std::uint8_t colour);

private:
    Framebuffer& screen_;
};

}  // namespace graph
