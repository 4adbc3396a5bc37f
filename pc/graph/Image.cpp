// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/graph/Image.h"

#include <algorithm>
#include <array>

namespace graph {

namespace {

// Packs screen areas into blocks of two pixels per byte and draws such blocks back with a choice
// of operators. A block starts with width and height, 16 bits each with the low byte first, and
// its rows follow from top to bottom. Capturing and drawing share the same row size and nibble
// order, so these must change together.
constexpr std::uint8_t LowNibble = 0x0F;
constexpr int PixelsPerByte = 2;
constexpr int BitsPerPixel = 4;

// Rounds up, so each row starts on a new byte: 5 pixels take 3 bytes.
int RowBytes(int width) { return (width + PixelsPerByte - 1) / PixelsPerByte; }

// Where pixel i of a row sits in its byte: the left one of each pair in the high nibble.
int NibbleShift(int i) { return i % PixelsPerByte == 0 ? BitsPerPixel : 0; }

std::uint8_t Combine(std::uint8_t screen, std::uint8_t image, PutOp op) {
    switch (op) {
        case PutOp::Copy:
            return image;
        case PutOp::Xor:
            return screen ^ image;
        case PutOp::Or:
            return screen | image;
        case PutOp::And:
            return screen & image;
        case PutOp::Not:
            // Inverting sets the upper bits too, so the mask brings the value back to a colour: 5
            // becomes 10.
            return ~image & LowNibble;
    }
    return image;
}

}  // namespace

std::uint32_t ImageBytes(int width, int height) {
    return static_cast<std::uint32_t>(ImageHeaderSize + std::size_t(RowBytes(width)) * height);
}

void CaptureImage(const Framebuffer& screen, int x, int y, int width, int height,
                  std::uint8_t* block) {
    block[0] = static_cast<std::uint8_t>(width);
    block[1] = static_cast<std::uint8_t>(width >> 8);
    block[2] = static_cast<std::uint8_t>(height);
    block[3] = static_cast<std::uint8_t>(height >> 8);
    std::uint8_t* out = block + ImageHeaderSize;
    const int rowBytes = RowBytes(width);
    // Clearing comes first because pixels are added with |=, and parts off the screen stay 0.
    std::fill(out, out + std::size_t(rowBytes) * height, std::uint8_t{0});
    const int x0 = std::max(x, 0), x1 = std::min(x + width, Framebuffer::Width);
    const int y0 = std::max(y, 0), y1 = std::min(y + height, Framebuffer::Height);
    for (int sy = y0; sy < y1; ++sy) {
        std::uint8_t* row = out + std::size_t(sy - y) * rowBytes;
        for (int sx = x0; sx < x1; ++sx) {
            // Counted from the unclipped left edge, so visible pixels keep their place in the
            // block.
            const int i = sx - x;
            row[i / PixelsPerByte] |=
                static_cast<std::uint8_t>(screen.Get(sx, sy) << NibbleShift(i));
        }
    }
}

std::uint32_t DrawImage(Framebuffer& screen, int x, int y, const std::uint8_t* block, PutOp op) {
    const int width = block[0] | (block[1] << 8);
    const int height = block[2] | (block[3] << 8);
    if (width == 0 || height == 0) return 0;
    // An image that crosses the left, top or right edge is not drawn at all; only the bottom is
    // clipped. This also keeps `width` within the size of `line`.
    if (x < 0 || y < 0 || x + width - 1 >= Framebuffer::Width) return 0;
    // Zero or negative when y lies below the screen, in which case nothing is drawn and 0 is
    // returned.
    const int rows = std::min(height, Framebuffer::Height - y);
    const int rowBytes = RowBytes(width);
    const std::uint8_t* in = block + ImageHeaderSize;
    std::array<std::uint8_t, Framebuffer::Width> line;
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* row = in + std::size_t(r) * rowBytes;
        for (int i = 0; i < width; ++i) {
            const std::uint8_t value = (row[i / PixelsPerByte] >> NibbleShift(i)) & LowNibble;
            line[i] = op == PutOp::Copy ? value : Combine(screen.Get(x + i, y + r), value, op);
        }
        screen.CopyRun(x, y + r, line.data(), width);
    }
    return rows > 0 ? static_cast<std::uint32_t>(rows * width) : 0;
}

}  // namespace graph
