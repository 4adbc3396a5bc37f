// SPDX-License-Identifier: GPL-2.0-or-later
// Lines, rectangles, ellipses, circles, arcs and pie slices: where their pixels go, that each is
// plotted once, and that their outlines hold a bounded fill in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "pc/GraphFixture.h"

namespace {

using graph::DrawCost;
using graphtest::Box;
using graphtest::GraphTest;

constexpr std::uint8_t Outline = 1, Inside = 14, Outside = 5;

// Whole ellipses and circles, the flat rotor blades among them: each pixel of the outline is
// plotted once, the four axis points are on it, and a fill from the centre stays inside while a
// fill from outside never reaches the centre.
TEST_F(GraphTest, ClosedOutlinesHoldAFillIn) {
    Open();
    struct Shape {
        int a, b;
        bool circle;
    };
    const Shape shapes[] = {{25, 3, false}, {10, 3, false},    {20, 15, false}, {3, 25, false},
                            {40, 2, false}, {200, 150, false}, {1, 1, true},    {3, 3, true},
                            {10, 10, true}, {150, 150, true}};
    const int cx = 320, cy = 240;
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << "half-width " << s.a << ", half-height " << s.b);
        g.ClearViewPort();
        machine.ForgetCharges();
        g.SetColor(Outline);
        if (s.circle)
            g.Circle(cx, cy, s.a);
        else
            g.Ellipse(cx, cy, 0, 360, s.a, s.b);
        EXPECT_EQ(machine.Charged(DrawCost::LinePixels),
                  static_cast<std::uint64_t>(CountColour(Outline)));
        for (auto [x, y] :
             {std::pair{cx - s.a, cy}, {cx + s.a, cy}, {cx, cy - s.b}, {cx, cy + s.b}})
            EXPECT_EQ(screen.Get(x, y), Outline) << x << ", " << y;

        g.SetFillStyle(SolidFill, Inside);
        g.FloodFill(cx, cy, Outline);
        const Box bounds{cx - s.a, cy - s.b, cx + s.a, cy + s.b};
        EXPECT_EQ(CountDrawnOutside(bounds), 0);
        g.SetFillStyle(SolidFill, Outside);
        g.FloodFill(0, 0, Outline);
        EXPECT_EQ(screen.Get(cx, cy), Inside);
        EXPECT_EQ(screen.Get(cx - s.a + 1, cy), Inside) << "next to the tip";
    }
}

// The cannon's corners: each arc runs exactly between the two points the lines join to it, and
// stays in its quarter.
TEST_F(GraphTest, ArcsRunBetweenTheirEndPoints) {
    Open();
    struct Case {
        int x, y, start, end;
        std::pair<int, int> from, to;
    };
    const Case cases[] = {
        {130, 420, 180, 270, {120, 420}, {130, 430}},
        {130, 470, 90, 180, {130, 460}, {120, 470}},
        {80, 470, 0, 90, {90, 470}, {80, 460}},
        {80, 420, 270, 0, {80, 430}, {90, 420}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "arc " << c.start << " to " << c.end);
        g.ClearViewPort();
        g.SetColor(Outline);
        g.Arc(c.x, c.y, c.start, c.end, 10);
        EXPECT_EQ(screen.Get(c.from.first, c.from.second), Outline);
        EXPECT_EQ(screen.Get(c.to.first, c.to.second), Outline);
        const Box quarter{std::min(c.from.first, c.to.first), std::min(c.from.second, c.to.second),
                          std::max(c.from.first, c.to.first), std::max(c.from.second, c.to.second)};
        EXPECT_EQ(CountDrawnOutside(quarter), 0);
        EXPECT_GE(CountNonZero(), 10);
    }
}

TEST_F(GraphTest, LinesCoverTheSamePixelsEitherWayAndLineRelMoves) {
    Open();
    const int lines[][4] = {
        {10, 10, 60, 11}, {100, 100, 105, 116}, {5, 300, 200, 250}, {300, 5, 301, 200}};
    for (const auto& l : lines) {
        g.ClearViewPort();
        g.SetColor(2);
        g.Line(l[0], l[1], l[2], l[3]);
        g.SetColor(4);
        g.Line(l[2], l[3], l[0], l[1]);
        EXPECT_EQ(CountColour(2), 0) << "the reverse covers every pixel";
        EXPECT_EQ(screen.Get(l[0], l[1]), 4);
        EXPECT_EQ(screen.Get(l[2], l[3]), 4);
        EXPECT_EQ(CountColour(4), std::max(std::abs(l[2] - l[0]), std::abs(l[3] - l[1])) + 1);
    }

    g.ClearViewPort();
    g.MoveTo(50, 60);
    g.LineRel(10, 0);
    g.LineRel(0, 5);
    EXPECT_EQ(screen.Get(50, 60), 4);
    EXPECT_EQ(screen.Get(60, 60), 4);
    EXPECT_EQ(screen.Get(60, 65), 4);
    EXPECT_EQ(CountColour(4), 11 + 5);
}

TEST_F(GraphTest, RectanglePlotsItsFrameOnce) {
    Open();
    g.SetColor(2);
    g.Rectangle(110, 465, 100, 450);  // corners in either order
    EXPECT_EQ(machine.Charged(DrawCost::LinePixels), 2u * 11 + 2u * 14);
    EXPECT_EQ(CountColour(2), 2 * 11 + 2 * 14);
    for (auto [x, y] : {std::pair{100, 450}, {110, 450}, {100, 465}, {110, 465}})
        EXPECT_EQ(screen.Get(x, y), 2);
    EXPECT_EQ(screen.Get(105, 457), 0);
}

TEST_F(GraphTest, PieSliceFillsAndOutlines) {
    Open();
    g.SetColor(2);
    g.SetFillStyle(SolidFill, 9);
    g.PieSlice(200, 200, 0, 360, 3);
    // A disc: the inside in the fill colour, the ring of Circle around it in the line colour.
    EXPECT_EQ(screen.Get(200, 200), 9);
    EXPECT_EQ(screen.Get(202, 201), 9);
    const int disc = CountColour(2) + CountColour(9);
    g.SetColor(7);
    g.Circle(200, 200, 3);
    EXPECT_EQ(CountColour(2), 0) << "the disc's outline is the circle";
    EXPECT_EQ(CountColour(9) + CountColour(7), disc);

    // A quarter: only up and to the right of the centre, both radii drawn, filled between.
    g.ClearViewPort();
    g.SetColor(2);
    g.PieSlice(300, 300, 0, 90, 20);
    EXPECT_EQ(CountDrawnOutside({300, 280, 320, 300}), 0);
    EXPECT_EQ(screen.Get(320, 300), 2);
    EXPECT_EQ(screen.Get(310, 300), 2);
    EXPECT_EQ(screen.Get(300, 280), 2);
    EXPECT_EQ(screen.Get(300, 290), 2);
    EXPECT_EQ(screen.Get(308, 292), 9);
}

TEST_F(GraphTest, BarIsCutAtTheScreenEdges) {
    Open();
    struct Case {
        Box asked;
        Box drawn;  // x1 > x2 when nothing lies on the screen
    };
    const Case cases[] = {
        {{0, 454, 640, 480}, {0, 454, 639, 479}},     {{-5, -5, 3, 3}, {0, 0, 3, 3}},
        {{400, 454, 640, 480}, {400, 454, 639, 479}}, {{50, 60, 40, 55}, {40, 55, 50, 60}},
        {{10, 10, 10, 10}, {10, 10, 10, 10}},         {{700, 10, 800, 20}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.asked.x1 << "," << c.asked.y1 << " " << c.asked.x2 << "," << c.asked.y2);
        g.ClearViewPort();
        machine.ForgetCharges();
        g.SetFillStyle(SolidFill, 1);
        g.Bar(c.asked.x1, c.asked.y1, c.asked.x2, c.asked.y2);
        const int area = c.drawn.x1 > c.drawn.x2
                             ? 0
                             : (c.drawn.x2 - c.drawn.x1 + 1) * (c.drawn.y2 - c.drawn.y1 + 1);
        EXPECT_EQ(CountColour(1), area);
        EXPECT_EQ(machine.Charged(DrawCost::SolidPixels), static_cast<std::uint64_t>(area));
        if (area > 0) {
            EXPECT_EQ(screen.Get(c.drawn.x1, c.drawn.y1), 1);
            EXPECT_EQ(screen.Get(c.drawn.x2, c.drawn.y2), 1);
        }
    }

    g.SetFillStyle(EmptyFill, 12);
    g.Bar(0, 0, 639, 479);
    EXPECT_EQ(CountNonZero(), 0) << "the empty fill paints with the background";
}

TEST_F(GraphTest, ColoursPixelsAndBackground) {
    Open();
    g.SetBkColor(3);
    EXPECT_EQ(screen.BackgroundColour(), 3);
    EXPECT_EQ(screen.Shown(10, 10), 3);
    EXPECT_EQ(g.GetPixel(10, 10), 0) << "GetPixel reads values, not shown colours";

    g.PutPixel(10, 10, 14);
    g.PutPixel(-1, 10, 14);
    g.PutPixel(640, 479, 14);
    EXPECT_EQ(g.GetPixel(10, 10), 14);
    EXPECT_EQ(g.GetPixel(-1, 10), 0);
    EXPECT_EQ(g.GetPixel(10, 480), 0);
    EXPECT_EQ(CountColour(14), 1);
    EXPECT_EQ(machine.Charged(DrawCost::PixelWrites), 1u);

    g.Bar(0, 0, 639, 479);
    g.ClearViewPort();
    EXPECT_EQ(CountNonZero(), 0);
    EXPECT_EQ(screen.BackgroundColour(), 3) << "clearing keeps the background colour";
}

// Every call charges its fixed cost once, and the pixels it touched by kind.
TEST_F(GraphTest, ChargesFollowTheWorkDone) {
    Open();
    g.SetFillStyle(SolidFill, 2);
    g.Bar(0, 0, 9, 9);
    g.SetColor(1);
    g.Line(0, 20, 49, 20);
    g.Rectangle(100, 100, 120, 120);
    g.FloodFill(110, 110, 1);
    EXPECT_EQ(machine.Charged(DrawCost::Call), 6u);
    EXPECT_EQ(machine.Charged(DrawCost::SolidPixels), 100u);
    EXPECT_EQ(machine.Charged(DrawCost::LinePixels), 50u + 80u);
    EXPECT_EQ(machine.Charged(DrawCost::FloodPixels), 19u * 19u);
    EXPECT_GE(machine.Charged(DrawCost::FloodTests), 19u * 19u);
    EXPECT_LE(machine.Charged(DrawCost::FloodTests), 4u * 21u * 21u);
}

}  // namespace
