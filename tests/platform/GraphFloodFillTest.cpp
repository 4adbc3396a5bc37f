// SPDX-License-Identifier: GPL-2.0-or-later
// The bounded flood fill: the explosion's star filled up to its own colour, areas that already
// hold the fill colour, seeds that fill nothing, and the time a whole screen takes.
#include <gtest/gtest.h>

#include <chrono>

#include "GraphFixture.h"

namespace {

using graph::DrawCost;
using graphtest::Box;
using graphtest::GraphTest;

// The explosion's star: an outline of sixteen LineRel moves, filled from its centre and bounded
// by its own colour, drawn over whatever lies there.
void DrawStar(graph::GraphLibrary& g, Word colour, Integer x, Integer y, Integer size) {
    const int s = 10 * size;
    g.MoveTo(static_cast<Integer>(x - s), y);
    g.SetColor(colour);
    const int moves[16][2] = {{-s, -s}, {s, 0},  {0, -s}, {s, s},  {s, -s}, {0, s},
                              {s, 0},   {-s, s}, {s, s},  {-s, 0}, {0, s},  {-s, -s},
                              {-s, s},  {0, -s}, {-s, 0}, {s, -s}};
    for (const auto& m : moves) g.LineRel(static_cast<Integer>(m[0]), static_cast<Integer>(m[1]));
    g.SetFillStyle(SolidFill, colour);
    g.FloodFill(x, y, colour);
}

TEST_F(GraphTest, StarsFillUpToTheirOwnColour) {
    Open();
    const Integer x = 265, y = 176;
    for (Integer size : {6, 4, 2}) {
        SCOPED_TRACE(testing::Message() << "star of size " << size);
        const int s = 10 * size;
        g.ClearViewPort();
        // Something underneath, as the helicopter lies under the real explosion.
        g.SetColor(1);
        g.Circle(x, y, 15);
        g.Line(x - 200, y, x + 200, y);
        DrawStar(g, 4, x, y, size);
        // Inside: the centre, the inner square near a corner, a sideways tip, an upward tip.
        for (auto [px, py] : {std::pair{x, y},
                              {x - s + 2, y - s + 2},
                              {x + s + 1, y + s - 1},
                              {x - s + 1, y - 2 * s + 3}})
            EXPECT_EQ(screen.Get(px, py), 4) << px << ", " << py;
        // Outside: between two tips on each side.
        for (auto [px, py] :
             {std::pair{x, y - s - s / 2}, {x + s + s / 2, y}, {x - s - 2, y}, {x, y + 2 * s}})
            EXPECT_NE(screen.Get(px, py), 4) << px << ", " << py;
        EXPECT_EQ(CountDrawnOutside({x - 2 * s, y - 2 * s, x + 2 * s, y + 2 * s}),
                  2 * (200 - 2 * s))
            << "only the line reaches beyond the star";
    }

    // The blast: each smaller star over the last.
    g.ClearViewPort();
    DrawStar(g, 4, x, y, 6);
    DrawStar(g, 12, x, y, 4);
    DrawStar(g, 14, x, y, 2);
    EXPECT_EQ(screen.Get(x, y), 14);
    EXPECT_EQ(screen.Get(x + 30, y), 12);
    EXPECT_EQ(screen.Get(x + 50, y), 4);
    EXPECT_EQ(screen.Get(x + 100, y - 55), 4);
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
