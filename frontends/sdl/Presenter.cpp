// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/Presenter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace host {

namespace {

constexpr int W = Framebuffer::Width, H = Framebuffer::Height;
constexpr Framebuffer::Span WholeRow{0, W - 1};

// The shown colour index of pixels first to last of row y, into the same places of `out`:
// Framebuffer::Shown's rule, with the background read once. Calling Shown per pixel would reread
// it after every store (the output may alias it) and keep this loop from being vectorised.
void ShownStretch(const Framebuffer& fb, int y, Framebuffer::Span s, std::uint8_t* out) {
    const std::uint8_t* values = fb.Pixels().data() + y * W;
    const std::uint8_t background = fb.BackgroundColour();
    for (int x = s.first; x <= s.last; ++x) out[x] = values[x] == 0 ? background : values[x];
}

// Rows are compared eight pixels at a time; the lowest-addressed differing byte of a word is
// the one of its first differing pixel.
constexpr int WordPixels = sizeof(std::uint64_t);

std::uint64_t WordAt(const std::uint8_t* row, int x) {
    std::uint64_t word;
    std::memcpy(&word, row + x, sizeof word);
    return word;
}

// The first pixel of the stretch in which a and b differ, or one past its end.
int FirstDifference(const std::uint8_t* a, const std::uint8_t* b, Framebuffer::Span s) {
    int x = s.first;
    for (; x + WordPixels - 1 <= s.last; x += WordPixels)
        if (const std::uint64_t d = WordAt(a, x) ^ WordAt(b, x)) {
            if constexpr (std::endian::native == std::endian::little)
                return x + std::countr_zero(d) / 8;
            else
                return x + std::countl_zero(d) / 8;
        }
    for (; x <= s.last && a[x] == b[x]; ++x) {}
    return x;
}

// The last pixel of the stretch in which a and b differ, for stretches that differ at all.
int LastDifference(const std::uint8_t* a, const std::uint8_t* b, Framebuffer::Span s) {
    int x = s.last + 1;
    for (; x - WordPixels >= s.first; x -= WordPixels)
        if (const std::uint64_t d = WordAt(a, x - WordPixels) ^ WordAt(b, x - WordPixels)) {
            if constexpr (std::endian::native == std::endian::little)
                return x - 1 - std::countl_zero(d) / 8;
            else
                return x - 1 - std::countr_zero(d) / 8;
        }
    for (; a[x - 1] == b[x - 1]; --x) {}
    return x - 1;
}

}  // namespace

void Presenter::Remember(const Framebuffer& fb) {
    drawnGeneration_ = fb.Generation();
    drawnBackground_ = fb.BackgroundColour();
    fb.StartSpans();
}

bool Presenter::RowTouched(const Framebuffer& fb, int y) const {
    return fb.RowGeneration(y) > drawnGeneration_;
}

PictureRect Presenter::DrawAll(const Framebuffer& fb, const PixelTarget& target) {
    for (int y = 0; y < target.h; ++y)
        std::fill_n(target.pixels + y * target.pitch, target.w, target.border);
    for (int y = 0; y < H; ++y) ShownStretch(fb, y, WholeRow, &shown_[y * W]);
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
    const bool shrunk = picture_.w < W;
    std::uint8_t row[W];
    for (int y = 0; y < H; ++y) {
        if (!everyRow && !RowTouched(fb, y)) continue;
        // Only where the machine wrote since the last drawing can it differ from it.
        const Framebuffer::Span written =
            everyRow ? WholeRow : fb.WrittenSince(y, drawnGeneration_);
        ShownStretch(fb, y, written, row);
        std::uint8_t* old = &shown_[y * W];
        const int first = FirstDifference(row, old, written);
        if (first > written.last) continue;
        const int last = LastDifference(row, old, {first, written.last});
        std::memcpy(old + first, row + first, static_cast<std::size_t>(last - first + 1));
        // The window's pixels outside the changed part of the row show what they did.
        if (!shrunk) DrawRows(target, picture_, y, y, first, last);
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
    if (shrunk) {
        DrawRows(target, p, 0, H - 1, 0, W - 1);
        changed_.push_back(p);
        return changed_;
    }
    const int scale = p.w / W;
    for (const Band& b : bands_) {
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
    // At the usual scales a pixel's copies go out as one store.
    std::array<std::uint64_t, Framebuffer::Colours> pairs;
    for (int i = 0; i < Framebuffer::Colours; ++i)
        pairs[i] = target.colours[i] * ((std::uint64_t{1} << 32) + 1);
    for (int y = y0; y <= y1; ++y) {
        std::uint32_t* first = target.pixels + (p.y + y * scale) * target.pitch + p.x + x0 * scale;
        const std::uint8_t* shown = &shown_[y * W];
        if (scale == 1) {
            for (int x = x0; x <= x1; ++x) first[x - x0] = target.colours[shown[x]];
        } else if (scale == 2) {
            for (int x = x0; x <= x1; ++x)
                std::memcpy(first + 2 * (x - x0), &pairs[shown[x]], sizeof(std::uint64_t));
        } else {
            std::uint32_t* out = first;
            for (int x = x0; x <= x1; ++x) out = std::fill_n(out, scale, target.colours[shown[x]]);
        }
        for (int k = 1; k < scale; ++k)
            std::memcpy(first + k * target.pitch, first, width * sizeof(std::uint32_t));
    }
}

}  // namespace host
