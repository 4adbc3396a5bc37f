// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/Presenter.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr int W = Framebuffer::Width, H = Framebuffer::Height;

// The shown colour index of every pixel of row y: Framebuffer::Shown's rule, with the background
// read once. Calling Shown per pixel would reread it after every store (the output may alias it)
// and keep this loop, which runs over the whole picture each frame, from being vectorised.
void ShownRow(const Framebuffer& fb, int y, std::uint8_t* out) {
    const std::uint8_t* values = fb.Pixels().data() + y * W;
    const std::uint8_t background = fb.BackgroundColour();
    for (int x = 0; x < W; ++x) out[x] = values[x] == 0 ? background : values[x];
}

}  // namespace

PictureRect Presenter::DrawAll(const Framebuffer& fb, const PixelTarget& target) {
    for (int y = 0; y < target.h; ++y)
        std::fill_n(target.pixels + y * target.pitch, target.w, target.border);
    for (int y = 0; y < H; ++y) ShownRow(fb, y, &shown_[y * W]);
    picture_ = Letterbox(target.w, target.h);
    DrawRows(target, *picture_, 0, H - 1, 0, W - 1);
    return {0, 0, target.w, target.h};
}

std::optional<PictureRect> Presenter::DrawChanges(const Framebuffer& fb,
                                                  const PixelTarget& target) {
    if (!picture_ || !(Letterbox(target.w, target.h) == *picture_)) return DrawAll(fb, target);
    int y0 = H, y1 = -1, x0 = W, x1 = -1;
    std::uint8_t row[W];
    for (int y = 0; y < H; ++y) {
        ShownRow(fb, y, row);
        std::uint8_t* old = &shown_[y * W];
        if (std::memcmp(row, old, W) == 0) continue;
        int first = 0, last = W - 1;
        while (row[first] == old[first]) ++first;
        while (row[last] == old[last]) --last;
        std::memcpy(old, row, W);
        y0 = std::min(y0, y);
        y1 = y;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
    }
    if (y1 < 0) return std::nullopt;
    const PictureRect& p = *picture_;
    // A picture shrunk to fit is drawn again whole; its pixels do not map one to many.
    if (p.w < W) {
        DrawRows(target, p, 0, H - 1, 0, W - 1);
        return p;
    }
    DrawRows(target, p, y0, y1, x0, x1);
    int scale = p.w / W;
    return PictureRect{p.x + x0 * scale, p.y + y0 * scale, (x1 - x0 + 1) * scale,
                       (y1 - y0 + 1) * scale};
}

void Presenter::DrawRows(const PixelTarget& target, const PictureRect& p, int y0, int y1, int x0,
                         int x1) {
    if (p.w < W) {
        // Shrunk: each target pixel takes the source pixel under its centre.
        for (int ty = 0; ty < p.h; ++ty) {
            const std::uint8_t* src = &shown_[((2 * ty + 1) * H / (2 * p.h)) * W];
            std::uint32_t* out = target.pixels + (p.y + ty) * target.pitch + p.x;
            for (int tx = 0; tx < p.w; ++tx)
                out[tx] = target.colours[src[(2 * tx + 1) * W / (2 * p.w)]];
        }
        return;
    }
    const int scale = p.w / W, width = (x1 - x0 + 1) * scale;
    for (int y = y0; y <= y1; ++y) {
        std::uint32_t* first = target.pixels + (p.y + y * scale) * target.pitch + p.x + x0 * scale;
        std::uint32_t* out = first;
        for (int x = x0; x <= x1; ++x)
            out = std::fill_n(out, scale, target.colours[shown_[y * W + x]]);
        for (int k = 1; k < scale; ++k)
            std::memcpy(first + k * target.pitch, first, width * sizeof(std::uint32_t));
    }
}

}  // namespace host
