// SPDX-License-Identifier: GPL-2.0-or-later
// The bounded flood fill: an outline filled up to its own colour, areas that already hold the
// fill colour, seeds that fill nothing, and the time a whole screen takes.
#include <gtest/gtest.h>

#include <chrono>

#include "pc/GraphFixture.h"

namespace {

using graph::DrawCost;
using graphtest::Box;
using graphtest::GraphTest;

// A closed outline of relative lines with a notch in each side (a shape of this test's own),
// filled from its centre and bounded by its own colour, drawn over whatever lies there.
void DrawNotchedDiamond(graph::GraphLibrary& g, Word colour, Integer x, Integer y, int s) {
    g.MoveTo(static_cast<Integer>(x - 2 * s), y);
    g.SetColor(colour);
    const int moves[8][2] = {{s, -s}, {s, -s / 2}, {s, s / 2},   {s, s},
                             {-s, s}, {-s, s / 2}, {-s, -s / 2}, {-s, -s}};
    for (const auto& m : moves) g.LineRel(static_cast<Integer>(m[0]), static_cast<Integer>(m[1]));
    g.SetFillStyle(SolidFill, colour);
    g.FloodFill(x, y, colour);
}

TEST_F(GraphTest, OutlinesFillUpToTheirOwnColourOverWhatLiesUnder) {
    Open();
    const Integer x = 265, y = 176;
    for (int s : {60, 40, 20}) {
        SCOPED_TRACE(testing::Message() << "shape of size " << s);
        g.ClearViewPort();
        // Something underneath, in another colour, reaching out of the shape.
        g.SetColor(1);
        g.Circle(x, y, 15);
        g.Line(x - 200, y, x + 200, y);
        DrawNotchedDiamond(g, 4, x, y, s);
        // Inside: the centre, near the top and bottom points, near the left and right points.
        for (auto [px, py] : {std::pair{x, y},
                              {x, y - 3 * s / 2 + 3},
                              {x, y + 3 * s / 2 - 3},
                              {x - 2 * s + 4, y},
                              {x + 2 * s - 4, y}})
            EXPECT_EQ(screen.Get(px, py), 4) << px << ", " << py;
        // Outside: the notches' corners.
        for (auto [px, py] : {std::pair{x - 2 * s, y - s}, {x + 2 * s, y + s}})
            EXPECT_NE(screen.Get(px, py), 4) << px << ", " << py;
        EXPECT_EQ(CountDrawnOutside({x - 2 * s, y - 3 * s / 2, x + 2 * s, y + 3 * s / 2}),
                  2 * (200 - 2 * s))
            << "only the line reaches beyond the shape";
    }
}

TEST_F(GraphTest, AreaAlreadyInTheFillColourIsFilledOnce) {
    Open();
    g.SetColor(1);
    g.Rectangle(100, 100, 199, 149);
    g.SetFillStyle(SolidFill, 6);
    g.Bar(101, 101, 198, 148);
    machine.ForgetCharges();
    g.FloodFill(150, 120, 1);
    EXPECT_EQ(machine.Charged(DrawCost::FloodPixels), 98u * 48u);
    EXPECT_EQ(CountColour(6), 98 * 48);
    EXPECT_EQ(CountColour(1), 2 * 100 + 2 * 48);
}

TEST_F(GraphTest, SeedsThatFillNothing) {
    Open();
    g.SetColor(1);
    g.Rectangle(10, 10, 20, 20);
    g.SetFillStyle(SolidFill, 6);
    struct Seed {
        const char* what;
        Integer x, y;
    };
    for (const Seed& s : {Seed{"on the border colour", 10, 15}, Seed{"left of the screen", -1, 15},
                          Seed{"below the screen", 15, 480}}) {
        SCOPED_TRACE(s.what);
        machine.ForgetCharges();
        g.FloodFill(s.x, s.y, 1);
        EXPECT_EQ(CountColour(6), 0);
        EXPECT_EQ(machine.Charged(DrawCost::FloodPixels), 0u);
    }
}

// The screen's edges bound a fill, and one that starts outside a flat blade fills all around it
// and leaves the blade's inside alone.
TEST_F(GraphTest, FillAroundAnOutlineStopsAtTheScreenEdges) {
    Open();
    g.SetColor(1);
    g.Ellipse(320, 240, 0, 360, 25, 3);
    const int outline = CountColour(1);
    g.SetFillStyle(SolidFill, 9);
    g.FloodFill(320, 240, 1);
    const int inside = CountColour(9);
    g.SetFillStyle(SolidFill, 2);
    g.FloodFill(0, 479, 1);
    EXPECT_EQ(CountColour(9), inside);
    EXPECT_EQ(CountColour(0), 0);
    EXPECT_EQ(CountColour(2) + inside + outline, 640 * 480);
}

TEST_F(GraphTest, WholeScreenFillIsFast) {
    Open();
    constexpr int Fills = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Fills; ++i) {
        g.SetFillStyle(SolidFill, static_cast<Word>(2 + i % 2));
        g.FloodFill(320, 240, 1);
    }
    const auto perFill = (std::chrono::steady_clock::now() - start) / Fills;
    EXPECT_EQ(CountColour(3), 640 * 480);
    // Well under a millisecond in an optimised build; the bound leaves room for sanitizers.
    const double milliseconds = std::chrono::duration<double, std::milli>(perFill).count();
    EXPECT_LT(milliseconds, 10.0);
}

}  // namespace
