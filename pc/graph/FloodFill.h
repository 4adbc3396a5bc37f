// SPDX-License-Identifier: GPL-2.0-or-later
// The bounded flood fill: a 4-connected span fill that keeps a mask of the pixels it may still
// take, so it ends even when the area already holds the fill colour or the fill colour is the
// border's.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "pc/Framebuffer.h"

namespace graph {

class FloodFiller {
public:
    struct Work {
        std::uint32_t filled = 0;  // pixels written
        std::uint32_t tested = 0;  // pixels looked at
    };

    FloodFiller();

    // Fills the area around (x, y) that pixels of colour `border` and the screen's edges bound.
    // Nothing happens when the seed is off the screen or has the border colour.
    Work Fill(Framebuffer& screen, int x, int y, std::uint8_t border, std::uint8_t colour);

private:
    struct Seed {
        int x;
        int y;
    };
    // The row's mask: 1 where the fill may still go, 0 on the border or where it has been.
    std::uint8_t* Row(int y);

    const Framebuffer* screen_ = nullptr;
    std::uint8_t border_ = 0;
    std::vector<std::uint8_t> open_;                    // one per pixel, valid where rowReady_
    std::array<bool, Framebuffer::Height> rowReady_{};  // rows masked during this fill
    std::vector<Seed> seeds_;
};

}  // namespace graph
