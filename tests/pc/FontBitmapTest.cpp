// SPDX-License-Identifier: GPL-2.0-or-later
// The default font: 8x8 cells, magnified by whole pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "pc/FontRecorder.h"

using font_testing::Recorder;
using Pixels = std::set<std::pair<int, int>>;

namespace {

// Checks the bitmap font by recording the pixels of drawn text and comparing them as sets, so
// drawing order does not matter. Expected pictures for later cells and larger sizes are derived
// from a size 1 drawing, which keeps the tests free of a copy of the glyphs.
constexpr int Cell = 8;

Pixels Draw(Word size, int x, int y, const std::string& text) {
    Recorder r;
    graph::DrawBitmapText(size, x, y, text, r);
    // Text must arrive as pixels alone; a recorded stroke fails the calling test.
    EXPECT_TRUE(r.strokes.empty());
    return r.pixels;
}

Pixels Shifted(const Pixels& in, int dx, int dy) {
    Pixels out;
    for (auto [x, y] : in) out.emplace(x + dx, y + dy);
    return out;
}

TEST(BitmapFont, GlyphStandsUprightInItsCellAtTheGivenCorner) {
    // An 'L' shows a mirrored, flipped or transposed picture at once.
    const int x0 = 100, y0 = 50;
    const Pixels l = Draw(1, x0, y0, "L");
    ASSERT_FALSE(l.empty());
    int lowest = y0;
    for (auto [x, y] : l) {
        EXPECT_TRUE(x >= x0 && x < x0 + Cell && y >= y0 && y < y0 + Cell) << x << "," << y;
        lowest = std::max(lowest, y);
    }
    // With x0 = 100, the top row may use only columns 100 to 103, and the foot must reach column
    // 105 or beyond. Since y grows downwards, the lowest row has the largest y.
    bool topLeftOnly = true, footReachesRight = false;
    for (auto [x, y] : l) {
        if (y == y0 && x >= x0 + Cell / 2) topLeftOnly = false;
        if (y == lowest && x >= x0 + Cell - 3) footReachesRight = true;
    }
    EXPECT_TRUE(l.contains({x0 + 1, y0}));
    EXPECT_TRUE(topLeftOnly);
    EXPECT_TRUE(footReachesRight);
}

// The blank, \x01 and \xFF each take a cell, so the H after them starts at 3 * 8 = 24.
TEST(BitmapFont, CharactersAdvanceOneCellEach) {
    const Pixels one = Draw(1, 0, 0, "H");
    EXPECT_EQ(Draw(1, 0, 0, "HH"), [&] {
        Pixels both = one;
        both.merge(Shifted(one, Cell, 0));
        return both;
    }());
    // Blanks and characters without a picture still take their cell.
    EXPECT_EQ(Draw(1, 0, 0, " \x01\xFFH"), Shifted(one, 3 * Cell, 0));
    EXPECT_TRUE(Draw(3, 0, 0, " \x01\x7F\xFF").empty());
}

TEST(BitmapFont, EachPixelBecomesASquareOfTheSize) {
    const std::string text = "Tessaquin presents";
    const Pixels small = Draw(1, 0, 0, text);
    EXPECT_EQ(Draw(0, 0, 0, text), small) << "size 0 draws as 1";
    // Only the offset within the text is scaled, not the corner: at size 3 the pixel (2, 1) fills
    // x 176 to 178 and y 10 to 12.
    for (Word size : {2, 3}) {
        Pixels expected;
        for (auto [x, y] : small)
            for (int dy = 0; dy < size; ++dy)
                for (int dx = 0; dx < size; ++dx)
                    expected.emplace(170 + x * size + dx, 7 + y * size + dy);
        EXPECT_EQ(Draw(size, 170, 7, text), expected) << "size " << size;
    }
}

TEST(BitmapFont, EveryPrintableCharacterHasItsOwnPicture) {
    std::set<Pixels> seen;
    // Starts after the blank, which has no pixels and would fail the check for an empty picture.
    for (int c = '!'; c <= '~'; ++c) {
        const Pixels p = Draw(1, 0, 0, std::string(1, static_cast<char>(c)));
        EXPECT_FALSE(p.empty()) << "'" << static_cast<char>(c) << "'";
        EXPECT_TRUE(seen.insert(p).second)
            << "'" << static_cast<char>(c) << "' looks like another character";
    }
}

}  // namespace
