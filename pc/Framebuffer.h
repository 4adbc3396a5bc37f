// SPDX-License-Identifier: GPL-2.0-or-later
// The one picture of the machine: 640x480 pixel values 0-15, and the colour that value 0 is shown
// in.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

class Framebuffer {
public:
    static constexpr int Width = 640;
    static constexpr int Height = 480;
    static constexpr int Colours = 16;

    std::uint8_t Get(int x, int y) const { return pixels_[Index(x, y)]; }
    void Set(int x, int y, std::uint8_t value) {
        std::uint8_t& p = pixels_[Index(x, y)];
        if (p != value) {
            p = value;
            Touch(y, x, x);
        }
    }
    // Runs of one row, for the graphics library's fills and block copies; the run lies on the
    // screen. One comparison and one write for the whole run instead of one per pixel.
    void FillRun(int x, int y, int count, std::uint8_t value) {
        if (count <= 0) return;
        std::uint8_t* p = &pixels_[Index(x, y)];
        if (p[0] == value && std::memcmp(p, p + 1, count - 1) == 0) return;
        std::memset(p, value, count);
        Touch(y, x, x + count - 1);
    }
    void CopyRun(int x, int y, const std::uint8_t* values, int count) {
        if (count <= 0) return;
        std::uint8_t* p = &pixels_[Index(x, y)];
        if (std::memcmp(p, values, count) == 0) return;
        std::memcpy(p, values, count);
        Touch(y, x, x + count - 1);
    }
    static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < Width && y < Height; }

    // Palette colour shown for pixel value 0.
    std::uint8_t BackgroundColour() const { return background_; }
    void SetBackgroundColour(std::uint8_t c) {
        if (background_ != c) {
            background_ = c;
            ++generation_;
        }
    }
    // Palette index actually shown at a pixel.
    std::uint8_t Shown(int x, int y) const {
        std::uint8_t v = Get(x, y);
        return v == 0 ? background_ : v;
    }

    // Changes whenever what the screen shows changes, so a presenter can skip unchanged frames.
    std::uint64_t Generation() const { return generation_; }
    // The generation at which row y's values last changed: a presenter need look only at the
    // rows changed since it last drew (a new background colour is every row's change).
    std::uint64_t RowGeneration(int y) const { return rowGeneration_[y]; }

    // Pixels first to last of a row, inclusive.
    struct Span {
        int first, last;
    };
    // Where row y may have been written since generation `since`: every pixel written after it
    // lies in the span; the whole row when that is not known. Spans begin afresh at each
    // StartSpans, so that a presenter looking after every frame compares only what the machine
    // wrote since, not whole rows; they are its bookmark and change nothing that is shown.
    Span WrittenSince(int y, std::uint64_t since) const {
        return spanBase_[y] <= since ? span_[y] : Span{0, Width - 1};
    }
    void StartSpans() const { spansFrom_ = generation_; }

    const std::array<std::uint8_t, Width * Height>& Pixels() const { return pixels_; }

    void Clear() {
        pixels_.fill(0);
        background_ = 0;
        rowGeneration_.fill(++generation_);
        span_.fill({0, Width - 1});
        spanBase_.fill(0);
    }

private:
    static int Index(int x, int y) { return y * Width + x; }
    void Touch(int y, int first, int last) {
        Span& s = span_[y];
        if (rowGeneration_[y] <= spansFrom_) {
            // The row's first change since the spans began afresh: every later one is in it.
            spanBase_[y] = rowGeneration_[y];
            s = {first, last};
        } else {
            s = {std::min(s.first, first), std::max(s.last, last)};
        }
        rowGeneration_[y] = ++generation_;
    }
    std::array<std::uint8_t, Width * Height> pixels_{};
    std::uint8_t background_ = 0;
    std::uint64_t generation_ = 0;
    std::array<std::uint64_t, Height> rowGeneration_{};
    std::array<Span, Height> span_{};
    std::array<std::uint64_t, Height> spanBase_{};  // span_ holds every write after it
    mutable std::uint64_t spansFrom_ = 0;
};

// The standard 16-colour EGA/VGA palette as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> StandardPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
