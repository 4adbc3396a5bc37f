// SPDX-License-Identifier: GPL-2.0-or-later
// Text: the default font's cells and magnification, the fall-back for a font never registered,
// clipping, and the styles refused.
#include <gtest/gtest.h>

#include "pc/GraphFixture.h"

namespace {

using graph::DrawCost;
using graphtest::Box;
using graphtest::GraphTest;

class GraphTextTest : public GraphTest {
protected:
    void SetUp() override { Open(); }
};

TEST_F(GraphTextTest, DefaultFontDrawsInItsCellsScaled) {
    struct Case {
        Word asked, cell;
    };
    for (const Case& c :
         {Case{1, 8}, Case{2, 16}, Case{3, 24}, Case{10, 80}, Case{20, 80}, Case{0, 8}}) {
        SCOPED_TRACE(testing::Message() << "size " << c.asked);
        g.ClearViewPort();
        machine.ForgetCharges();
        g.SetTextStyle(DefaultFont, HorizDir, c.asked);
        g.SetColor(11);
        g.OutTextXY(170, 0, "HW");
        EXPECT_GT(CountColour(11), 0);
        EXPECT_EQ(CountColour(11), CountNonZero()) << "drawn in the current colour";
        EXPECT_EQ(CountDrawnOutside({170, 0, 170 + 2 * c.cell - 1, c.cell - 1}), 0);
        EXPECT_EQ(machine.Charged(DrawCost::TextPixels), 2u * c.cell * c.cell);
    }
}

TEST_F(GraphTextTest, FontNeverRegisteredFallsBackToTheDefaultFont) {
    g.SetTextStyle(DefaultFont, HorizDir, 2);
    g.OutTextXY(10, 10, "LASERS");
    const std::array<std::uint8_t, Framebuffer::Width* Framebuffer::Height> expected =
        screen.Pixels();
    g.ClearViewPort();
    g.SetTextStyle(TriplexFont, HorizDir, 2);
    EXPECT_EQ(g.GraphResult(), grFontNotFound);
    EXPECT_EQ(g.GraphErrorMsg(grFontNotFound), "Font file not found (TRIP.CHR)");
    g.OutTextXY(10, 10, "LASERS");
    EXPECT_TRUE(screen.Pixels() == expected);
}

TEST_F(GraphTextTest, TextIsCutAtTheScreenEdges) {
    g.SetTextStyle(DefaultFont, HorizDir, 3);
    for (auto [x, y] : {std::pair{630, 470}, {-20, -20}, {-20, 470}}) {
        g.ClearViewPort();
        g.OutTextXY(x, y, "ABC");
        EXPECT_EQ(CountDrawnOutside({x, y, x + 3 * 24 - 1, y + 23}), 0);
    }
    EXPECT_GT(CountNonZero(), 0);
}

TEST_F(GraphTextTest, VerticalTextRunsUpItsColumn) {
    g.SetTextStyle(DefaultFont, VertDir, 1);
    g.OutTextXY(100, 100, "ABCD");
    EXPECT_GT(CountNonZero(), 0);
    EXPECT_EQ(CountDrawnOutside({100, 100, 107, 131}), 0);
}

TEST_F(GraphTextTest, StylesRefusedKeepTheLastStyle) {
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    g.SetTextStyle(11, HorizDir, 4);
    EXPECT_EQ(g.GraphResult(), grInvalidFontNum);
    g.SetTextStyle(DefaultFont, 2, 4);
    EXPECT_EQ(g.GraphResult(), grError);
    g.OutTextXY(0, 0, "M");
    EXPECT_EQ(CountDrawnOutside({0, 0, 7, 7}), 0);
    EXPECT_GT(CountNonZero(), 0);
}

}  // namespace
