// SPDX-License-Identifier: GPL-2.0-or-later
// What the picture tells a presenter: which rows changed since it last looked.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "pc/Framebuffer.h"

namespace {

// Each real change gives the row the picture's newest generation, so a presenter can compare a
// row's number with the one it saw last. Rows never written stay at 0.
TEST(FramebufferRows, ARowsGenerationMovesExactlyWhenItsPixelsChange) {
    Framebuffer fb;
    const std::uint64_t start = fb.Generation();
    for (int y : {0, 100, 479}) EXPECT_EQ(fb.RowGeneration(y), 0u);

    fb.Set(3, 100, 5);
    EXPECT_GT(fb.RowGeneration(100), start);
    EXPECT_EQ(fb.RowGeneration(100), fb.Generation());
    EXPECT_EQ(fb.RowGeneration(99), 0u);
    EXPECT_EQ(fb.RowGeneration(101), 0u);

    const std::uint64_t seen = fb.Generation();
    fb.Set(3, 100, 5);  // the same value again
    // Rows 200 and 300 are still all zero, so writing zeros over them changes nothing.
    fb.FillRun(0, 200, 10, 0);
    std::uint8_t zeros[8] = {};
    fb.CopyRun(0, 300, zeros, 8);
    EXPECT_EQ(fb.Generation(), seen) << "nothing changed";

    fb.FillRun(10, 200, 5, 7);
    std::uint8_t run[3] = {1, 2, 3};
    fb.CopyRun(600, 300, run, 3);
    EXPECT_GT(fb.RowGeneration(200), seen);
    // Row 300 was written after row 200, so its generation is the higher one.
    EXPECT_GT(fb.RowGeneration(300), fb.RowGeneration(200));
    EXPECT_EQ(fb.RowGeneration(100), seen);

    // Clearing gives every row the same new generation, including rows that were already blank.
    fb.Clear();
    for (int y = 0; y < Framebuffer::Height; ++y)
        ASSERT_EQ(fb.RowGeneration(y), fb.Generation()) << "row " << y;
}

TEST(FramebufferRows, ARowsSpanHoldsEveryPixelWrittenSinceTheSpansBeganAfresh) {
    using Span = std::pair<int, int>;
    // Turns the span into a pair, which GoogleTest can compare and print. Both ends are inclusive.
    auto written = [](const Framebuffer& fb, int y, std::uint64_t since) {
        Framebuffer::Span s = fb.WrittenSince(y, since);
        return Span{s.first, s.last};
    };
    Framebuffer fb;
    fb.StartSpans();
    const std::uint64_t look = fb.Generation();
    fb.Set(10, 50, 3);
    // Five pixels from 200 end at 204. Together with the pixel at 10 the row's span becomes 10 to
    // 204, taking in the untouched gap between them.
    fb.FillRun(200, 50, 5, 4);
    std::uint8_t run[3] = {1, 2, 3};
    fb.CopyRun(630, 60, run, 3);
    EXPECT_EQ(written(fb, 50, look), (Span{10, 204}));
    EXPECT_EQ(written(fb, 60, look), (Span{630, 632}));

    fb.StartSpans();
    const std::uint64_t next = fb.Generation();
    fb.Set(300, 50, 9);
    fb.Set(10, 50, 3);  // the same value again: nothing written
    EXPECT_EQ(written(fb, 50, next), (Span{300, 300})) << "begun afresh";
    // A look older than the latest StartSpans gets the whole row, the only answer sure to cover
    // the writes that were forgotten.
    EXPECT_EQ(written(fb, 50, look), (Span{0, 639}))
        << "since the look before, the row's earlier writes are no longer in its span";
    EXPECT_EQ(written(fb, 60, look), (Span{630, 632})) << "not written since: as it was";

    fb.Clear();
    // One generation back is a look from just before the clear.
    EXPECT_EQ(written(fb, 50, fb.Generation() - 1), (Span{0, 639}));
    EXPECT_EQ(written(fb, 479, fb.Generation() - 1), (Span{0, 639}));
}

}  // namespace
