// SPDX-License-Identifier: GPL-2.0-or-later
// Where the fonts draw: in the current colour, cut at the screen's edges, and turned a quarter
// counter-clockwise for vertical text. Counts what it plots.
#pragma once
#include <cstdint>

#include "pc/graph/Fonts.h"
#include "pc/graph/Raster.h"

namespace graph {

class TextPen final : public TextRaster {
public:
    // Horizontal text: font coordinates are screen coordinates.
    TextPen(Raster& raster, std::uint8_t colour) : raster_(raster), colour_(colour) {}
    // Vertical text `extent` pixels long, reading upwards from its lower-left corner, with its
    // upper-left corner at (x, y); the font then draws as if at (0, 0).
    TextPen(Raster& raster, std::uint8_t colour, int x, int y, int extent)
        : raster_(raster), colour_(colour), vertical_(true), x_(x), y_(y), extent_(extent) {}

    void Pixel(int x, int y) override;
    void Line(int x1, int y1, int x2, int y2) override;
    std::uint32_t Plotted() const { return plotted_; }

private:
    Point Place(int x, int y) const;

    Raster& raster_;
    std::uint8_t colour_;
    bool vertical_ = false;
    int x_ = 0, y_ = 0, extent_ = 0;
    std::uint32_t plotted_ = 0;
};

}  // namespace graph
