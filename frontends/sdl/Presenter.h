// SPDX-License-Identifier: GPL-2.0-or-later
// Puts the framebuffer's shown colours into the window's pixels: scaled by the letterbox's whole
// factor, nearest neighbour, and only where the picture changed since it last did, so that a
// laser's dash costs a few hundred pixels and an unchanged frame costs nothing.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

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

class Presenter {
public:
    // Borders and the whole picture: after the window was resized or uncovered.
    PictureRect DrawAll(const Framebuffer& fb, const PixelTarget& target);
    // What changed since the last drawing; nothing when nothing did.
    std::optional<PictureRect> DrawChanges(const Framebuffer& fb, const PixelTarget& target);

private:
    void DrawRows(const PixelTarget& target, const PictureRect& picture, int y0, int y1, int x0,
                  int x1);

    std::array<std::uint8_t, Framebuffer::Width * Framebuffer::Height> shown_{};  // as last drawn
    std::optional<PictureRect> picture_;  // where it was drawn, in target pixels
};

}  // namespace host
