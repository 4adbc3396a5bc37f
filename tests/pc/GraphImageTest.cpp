// SPDX-License-Identifier: GPL-2.0-or-later
// Image blocks: their size, the copy of a rectangle and where PutImage draws it or refuses to.
#include <gtest/gtest.h>

#include <vector>

#include "pc/GraphFixture.h"

namespace {

using graph::DrawCost;
using graphtest::Box;
using graphtest::GraphTest;

class GraphImageTest : public GraphTest {
protected:
    // Open also resets the charges, so block pixels count from zero in each test.
    void SetUp() override { Open(); }

    // A picture where every pixel differs from its neighbours.
    void Paint(const Box& box) {
        // Values run from 1 to 15 and never 0, so every painted pixel counts as drawn. Pixel (70,
        // 400) gets (490 + 1200) % 15 + 1 = 11.
        for (int y = box.y1; y <= box.y2; ++y)
            for (int x = box.x1; x <= box.x2; ++x)
                g.PutPixel(x, y, static_cast<Word>((x * 7 + y * 3) % 15 + 1));
    }

    // The box must be small enough for ImageSize to give a size: a result of 0 would leave
    // GetImage no room to write.
    std::vector<std::uint8_t> Capture(const Box& b) {
        const Word bytes = g.ImageSize(b.x1, b.y1, b.x2, b.y2);
        std::vector<std::uint8_t> image(bytes);
        g.GetImage(b.x1, b.y1, b.x2, b.y2, image.data());
        return image;
    }
};

TEST_F(GraphImageTest, CopyOfARectangleComesBackPixelForPixel) {
    const Box heli{36, 20, 245, 172};  // the helicopter's 210 x 153
    Paint(heli);
    const std::vector<std::uint8_t> image = Capture(heli);
    EXPECT_GT(image.size(), 210u * 153u / 2);
    // The copy covers columns 400 to 609 and rows 300 to 452, clear of both the source and the
    // screen's edges.
    g.PutImage(400, 300, image.data(), NormalPut);
    for (int y = 0; y < 153 && y + 300 < Framebuffer::Height; ++y)
        for (int x = 0; x < 210; ++x)
            ASSERT_EQ(screen.Get(400 + x, 300 + y), screen.Get(36 + x, 20 + y)) << x << ", " << y;
    // Reading and drawing the block each charge its 32130 pixels. Painting it does not count here.
    EXPECT_EQ(machine.Charged(DrawCost::BlockPixels), 210u * 153u + 210u * 153u);

    // Corners in the other order give the same block.
    EXPECT_EQ(Capture({245, 172, 36, 20}), image);
}

TEST_F(GraphImageTest, PartsOffTheScreenReadAsBackground) {
    g.SetFillStyle(SolidFill, 7);
    g.Bar(0, 0, 639, 479);
    // Ten by ten pixels, of which only the last five columns and rows lie on the screen. Drawn at
    // (100, 100), those 25 land at 105 to 109 both ways.
    const std::vector<std::uint8_t> image = Capture({-5, -5, 4, 4});
    g.ClearViewPort();
    g.PutImage(100, 100, image.data(), NormalPut);
    EXPECT_EQ(CountColour(7), 25);
    EXPECT_EQ(CountDrawnOutside({105, 105, 109, 109}), 0);
}

TEST_F(GraphImageTest, BlockTooLargeForASizeIsRefused) {
    // The whole screen gives size 0 and sets the error, which is read before the next call.
    EXPECT_EQ(g.ImageSize(0, 0, 639, 479), 0);
    EXPECT_EQ(g.GraphResult(), grError);
    EXPECT_GT(g.ImageSize(0, 0, 639, 100), 0) << "a band of the screen fits";
    EXPECT_EQ(g.GraphResult(), grOk);
}

// A block that would cross the left, right or top edge is not drawn at all, while one that crosses
// the bottom is cut there.
TEST_F(GraphImageTest, PutImageDrawsOnlyWhereItFits) {
    Paint({70, 400, 140, 470});
    const std::vector<std::uint8_t> cannon = Capture({70, 400, 140, 470});  // 71 x 71
    struct Case {
        int x, y;
        int rows;  // drawn, 0 for none
    };
    // The block is 71 wide, so x = 569 ends on column 639 and fits, but 570 does not. At y = 430
    // there is room for 480 - 430 = 50 rows.
    const Case cases[] = {
        {0, 0, 71},   {569, 380, 71}, {570, 380, 0},  {575, 380, 0}, {-1, 100, 0},
        {100, -1, 0}, {100, 409, 71}, {100, 430, 50}, {100, 479, 1}, {100, 480, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        g.ClearViewPort();
        machine.ForgetCharges();
        g.PutImage(c.x, c.y, cannon.data(), NormalPut);
        EXPECT_EQ(machine.Charged(DrawCost::BlockPixels), 71u * c.rows);
        // With no rows the box ends above its own top and holds nothing, so any drawn pixel would
        // be counted.
        EXPECT_EQ(CountDrawnOutside({c.x, c.y, c.x + 70, c.y + c.rows - 1}), 0);
        if (c.rows > 0) {
            EXPECT_EQ(screen.Get(c.x, c.y), (70 * 7 + 400 * 3) % 15 + 1);
            // The last row drawn must be the matching source row, so a cut block loses rows from
            // its bottom. Uncut, this corner is (980 + 1410) % 15 + 1 = 6.
            EXPECT_EQ(screen.Get(c.x + 70, c.y + c.rows - 1),
                      (140 * 7 + (400 + c.rows - 1) * 3) % 15 + 1);
        } else {
            EXPECT_EQ(CountNonZero(), 0);
        }
    }
}

}  // namespace
