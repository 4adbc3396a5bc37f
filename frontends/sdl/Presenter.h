// SPDX-License-Identifier: GPL-2.0-or-later
// Puts the framebuffer's shown colours into the window's pixels: scaled by the letterbox's whole
// factor, nearest neighbour, and only where the picture changed since it last did. Only the rows
// the machine wrote since then are looked at, and the changes go out as a few bands of rows, each
// as wide as its changes: a laser's dash costs a few hundred pixels, stars drawn far apart cost
// their own areas, and an unchanged frame costs nothing.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "pc/Framebuffer.h"
#include "frontends/sdl/Letterbox.h"

namespace host {

// 32-bit pixels of the window, and the 16 palette colours in their format.
struct PixelTarget {
    std::uint32_t* pixels;
    int pitch;  // in pixels
    int w, h;
    std::array<std::uint32_t, Framebuffer::Colours> colours;
    std::uint32_t border;  // around the picture
};

// Changed rows closer than this are drawn as one band (the rows between come along).
inline constexpr int BandGapRows = 8;
// At most this many bands a frame; further changes widen the last.
inline constexpr int MaxBands = 8;

class Presenter {
public:
    // Borders and the whole picture: after the window was resized or uncovered.
    PictureRect DrawAll(const Framebuffer& fb, const PixelTarget& target);
    // What changed since the last drawing, in target pixels; empty when nothing did. Valid
    // until the next drawing.
    const std::vector<PictureRect>& DrawChanges(const Framebuffer& fb, const PixelTarget& target);

private:
    struct Band {
        int y0, y1, x0, x1;  // picture pixels, inclusive
    };
    void DrawRows(const PixelTarget& target, const PictureRect& picture, int y0, int y1, int x0,
                  int x1);
    // Whether row y may differ from what was last drawn.
    bool RowTouched(const Framebuffer& fb, int y) const;
    void Remember(const Framebuffer& fb);

    std::array<std::uint8_t, Framebuffer::Width * Framebuffer::Height> shown_{};  // as last drawn
    bool drawn_ = false;
    PictureRect picture_{};  // where it was drawn, in target pixels
    std::uint64_t drawnGeneration_ = 0;
    std::uint8_t drawnBackground_ = 0;
    std::vector<Band> bands_;
    std::vector<PictureRect> changed_;
};

}  // namespace host
