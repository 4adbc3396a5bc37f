// SPDX-License-Identifier: GPL-2.0-or-later
// A text raster that keeps what a font drew, for the font tests.
#pragma once
#include <algorithm>
#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "pc/graph/Fonts.h"

namespace font_testing {

struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool Empty() const { return left > right; }
    int Height() const { return bottom - top + 1; }
    void Add(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

struct Stroke {
    int x1, y1, x2, y2;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

class Recorder : public graph::TextRaster {
public:
    void Pixel(int x, int y) override {
        pixels.emplace(x, y);
        box.Add(x, y);
    }
    // Lines are straight, so their ends bound them.
    void Line(int x1, int y1, int x2, int y2) override {
        strokes.push_back({x1, y1, x2, y2});
        box.Add(x1, y1);
        box.Add(x2, y2);
    }

    std::set<std::pair<int, int>> pixels;
    std::vector<Stroke> strokes;
    Box box;
};

}  // namespace font_testing
