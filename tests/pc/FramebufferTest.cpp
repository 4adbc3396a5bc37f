// SPDX-License-Identifier: GPL-2.0-or-later
// What the picture tells a presenter: which rows changed since it last looked.
#include <gtest/gtest.h>

#include <cstdint>

#include "pc/Framebuffer.h"

namespace {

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
    fb.FillRun(0, 200, 10, 0);
    std::uint8_t zeros[8] = {};
    fb.CopyRun(0, 300, zeros, 8);
    EXPECT_EQ(fb.Generation(), seen) << "nothing changed";

    fb.FillRun(10, 200, 5, 7);
    std::uint8_t run[3] = {1, 2, 3};
    fb.CopyRun(600, 300, run, 3);
    EXPECT_GT(fb.RowGeneration(200), seen);
    EXPECT_GT(fb.RowGeneration(300), fb.RowGeneration(200));
    EXPECT_EQ(fb.RowGeneration(100), seen);

    fb.Clear();
    for (int y = 0; y < Framebuffer::Height; ++y)
        ASSERT_EQ(fb.RowGeneration(y), fb.Generation()) << "row " << y;
}

}  // namespace
