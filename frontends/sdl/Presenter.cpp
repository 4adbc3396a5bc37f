// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/Presenter.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr int W = Framebuffer::Width, H = Framebuffer::Height;

// The shown colour index of every pixel of row y: Framebuffer::Shown's rule, with the background
// read once. Calling Shown per pixel would reread it after every store (the output may alias it)
// and keep this loop from being vectorised.
void ShownRow(const Framebuffer& fb, int y, std::uint8_t* out) {
    const std::uint8_t* values = fb.Pixels().data() + y * W;
    const std::uint8_t background = fb.BackgroundColour();
    for (int x = 0; x < W; ++x) out[x] = values[x] == 0 ? background : values[x];
}

}  // namespace

void Presenter::Remember(const Framebuffer& fb) {
    drawnGeneration_ = fb.Generation();
    drawnBackground_ = fb.BackgroundColour();
}

bool Presenter::RowTouched(const Framebuffer& fb, int y) const {
    return fb.RowGeneration(y) > drawnGeneration_;
}

PictureRect Presenter::DrawAll(const Framebuffer& fb, const PixelTarget& target) {
    for (int y = 0; y < target.h; ++y)
        std::fill_n(target.pixels + y * target.pitch, target.w, target.border);
    for (int y = 0; y < H; ++y) ShownRow(fb, y, &shown_[y * W]);
    picture_ = Letterbox(target.w, target.h);
    drawn_ = true;
    Remember(fb);
    DrawRows(target, picture_, 0, H - 1, 0, W - 1);
    return {0, 0, target.w, target.h};
}

const std::vector<PictureRect>& Presenter::DrawChanges(const Framebuffer& fb,
                                                       const PixelTarget& target) {
    changed_.clear();
    if (!drawn_ || !(Letterbox(target.w, target.h) == picture_)) {
        changed_.push_back(DrawAll(fb, target));
        return changed_;
    }
    // Another background shows in every row; a framebuffer whose count went back is not the
    // one last drawn.
    const bool everyRow =
        fb.BackgroundColour() != drawnBackground_ || fb.Generation() < drawnGeneration_;
    if (!everyRow && fb.Generation() == drawnGeneration_) return changed_;
    bands_.clear();
    std::uint8_t row[W];
    for (int y = 0; y < H; ++y) {
        if (!everyRow && !RowTouched(fb, y)) continue;
        ShownRow(fb, y, row);
        std::uint8_t* old = &shown_[y * W];
        if (std::memcmp(row, old, W) == 0) continue;
        int first = 0, last = W - 1;
        while (row[first] == old[first]) ++first;
        while (row[last] == old[last]) --last;
        std::memcpy(old, row, W);
        if (!bands_.empty() &&
            (y - bands_.back().y1 <= BandGapRows || static_cast<int>(bands_.size()) == MaxBands)) {
            Band& b = bands_.back();
            b.y1 = y;
            b.x0 = std::min(b.x0, first);
            b.x1 = std::max(b.x1, last);
        } else {
            bands_.push_back({y, y, first, last});
        }
    }
    Remember(fb);
    if (bands_.empty()) return changed_;
    const PictureRect& p = picture_;
    // A picture shrunk to fit is drawn again whole; its pixels do not map one to many.
    if (p.w < W) {
        DrawRows(target, p, 0, H - 1, 0, W - 1);
        changed_.push_back(p);
        return changed_;
    }
    const int scale = p.w / W;
    for (const Band& b : bands_) {
        DrawRows(target, p, b.y0, b.y1, b.x0, b.x1);
        changed_.push_back({p.x + b.x0 * scale, p.y + b.y0 * scale, (b.x1 - b.x0 + 1) * scale,
                            (b.y1 - b.y0 + 1) * scale});
    }
    return changed_;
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
