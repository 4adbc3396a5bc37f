// SPDX-License-Identifier: GPL-2.0-or-later
// What a drawing operation did, so the machine can charge the time it took on the period PC.
#pragma once
#include <cstdint>

namespace graph {

enum class DrawCost : std::uint8_t {
    Call,         // one library call's fixed overhead (count = calls)
    SolidPixels,  // pixels written by a solid fill: ClearViewPort, Bar (count = pixels)
    BlockPixels,  // pixels copied by GetImage or PutImage (count = pixels)
    LinePixels,   // pixels plotted by lines, outlines and stroked text (count = pixels)
    TextPixels,   // pixels tested by bitmap text (count = pixels of the cells)
    FloodPixels,  // pixels filled by FloodFill (count = pixels)
    FloodTests,   // pixels looked at by FloodFill's scan (count = pixels)
    PixelWrites,  // single PutPixel (count = pixels)
    PixelReads,   // single GetPixel (count = pixels)
};

struct DrawWork {
    DrawCost kind;
    std::uint32_t count;
};

}  // namespace graph
