// SPDX-License-Identifier: GPL-2.0-or-later
// The image blocks of GetImage and PutImage. Our own layout, little-endian:
//   0  width in pixels, 16 bits
//   2  height in pixels, 16 bits
//   4  the rows from the top, each of (width + 1) / 2 bytes: two pixels a byte, the left one in
//      the high nibble
#pragma once
#include <cstddef>
#include <cstdint>

#include "pc/Framebuffer.h"

namespace graph {

inline constexpr std::size_t ImageHeaderSize = 4;

// How the pixels of an image combine with those on the screen.
enum class PutOp : std::uint8_t { Copy = 0, Xor = 1, Or = 2, And = 3, Not = 4 };
inline constexpr std::uint8_t PutOpCount = 5;

// Bytes of a block for a width x height rectangle (may exceed what a 16-bit size can say).
std::uint32_t ImageBytes(int width, int height);

// Copies the rectangle with upper-left corner (x, y); pixels off the screen read as 0.
void CaptureImage(const Framebuffer& screen, int x, int y, int width, int height,
                  std::uint8_t* block);

// Draws a block with its upper-left corner at (x, y); returns the pixels drawn. A block that
// does not fit horizontally or starts above the screen is not drawn; rows below it are cut.
std::uint32_t DrawImage(Framebuffer& screen, int x, int y, const std::uint8_t* block, PutOp op);

}  // namespace graph
