// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/graph/FloodFill.h"

#include <cstring>

namespace graph {

namespace {

constexpr int W = Framebuffer::Width;
constexpr int H = Framebuffer::Height;
constexpr std::uint8_t Open = 1, Closed = 0;
static_assert(W % 8 == 0, "rows are masked eight pixels at a time");

// The first index in [from, to) whose mask byte is `value`, or `to`.
int Find(const std::uint8_t* row, int from, int to, std::uint8_t value) {
    if (from >= to) return to;
    const void* hit = std::memchr(row + from, value, static_cast<std::size_t>(to - from));
    return hit ? static_cast<int>(static_cast<const std::uint8_t*>(hit) - row) : to;
}

}  // namespace

FloodFiller::FloodFiller() : open_(static_cast<std::size_t>(W) * H) {}

std::uint8_t* FloodFiller::Row(int y) {
    std::uint8_t* row = open_.data() + static_cast<std::size_t>(y) * W;
    if (!rowReady_[y]) {
        const std::uint8_t* pixels = screen_->Pixels().data() + static_cast<std::size_t>(y) * W;
        // Eight pixels at a time: a byte of `diff` is 0 exactly where the pixel is the border's.
        constexpr std::uint64_t Ones = 0x0101010101010101u, Low7 = 0x7F7F7F7F7F7F7F7Fu;
        const std::uint64_t borders = Ones * border_;
        for (int x = 0; x < W; x += 8) {
            std::uint64_t diff;
            std::memcpy(&diff, pixels + x, sizeof diff);
            diff ^= borders;
            const std::uint64_t open = ((diff | ((diff & Low7) + Low7)) >> 7) & Ones;
            std::memcpy(row + x, &open, sizeof open);
        }
        rowReady_[y] = true;
    }
    return row;
}

FloodFiller::Work FloodFiller::Fill(Framebuffer& screen, int x, int y, std::uint8_t border,
                                    std::uint8_t colour) {
    Work work;
    if (!Framebuffer::Inside(x, y)) return work;
    screen_ = &screen;
    border_ = border;
    rowReady_.fill(false);
    seeds_.clear();
    seeds_.push_back({x, y});
    while (!seeds_.empty()) {
        const Seed s = seeds_.back();
        seeds_.pop_back();
        std::uint8_t* row = Row(s.y);
        ++work.tested;
        if (row[s.x] != Open) continue;
        // The span through the seed, as far as the mask lets it go either way.
        int left = s.x;
        while (left > 0 && row[left - 1] == Open) --left;
        const int right = Find(row, s.x + 1, W, Closed) - 1;
        work.tested += static_cast<std::uint32_t>(right - left + 1);
        std::memset(row + left, Closed, static_cast<std::size_t>(right - left + 1));
        screen.FillRun(left, s.y, right - left + 1, colour);
        work.filled += static_cast<std::uint32_t>(right - left + 1);
        // One seed for each open run of the rows above and below.
        for (int ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= H) continue;
            const std::uint8_t* next = Row(ny);
            work.tested += static_cast<std::uint32_t>(right - left + 1);
            for (int i = Find(next, left, right + 1, Open); i <= right;
                 i = Find(next, i, right + 1, Open)) {
                seeds_.push_back({i, ny});
                i = Find(next, i + 1, right + 1, Closed);
            }
        }
    }
    return work;
}

}  // namespace graph
