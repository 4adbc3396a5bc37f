// SPDX-License-Identifier: GPL-2.0-or-later
// The library's fonts: the 8x8 bitmap default font and the stroked fonts that programs register.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "dos/Types.h"

namespace graph {

// Where text is drawn: the library clips and colours; fonts only say which pixels and strokes.
class TextRaster {
public:
    virtual ~TextRaster() = default;
    virtual void Pixel(int x, int y) = 0;
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
};

// A stroked font parsed from a registered linked font's payload.
class StrokeFont {
public:
    virtual ~StrokeFont() = default;
    // Draws text with its upper-left corner at (x, y), horizontally, at the given magnification.
    virtual void Draw(Word size, int x, int y, const std::string& text, TextRaster& out) const = 0;
    virtual int TextWidth(Word size, const std::string& text) const = 0;
    virtual int TextHeight(Word size) const = 0;
};

// The parsed font, or nothing when the payload is not a font this library can read.
std::unique_ptr<StrokeFont> ParseStrokeFont(std::span<const std::uint8_t> payload);

// The default font: cells of BitmapCell x BitmapCell pixels, each pixel drawn as a size x size
// square.
inline constexpr int BitmapCell = 8;
void DrawBitmapText(Word size, int x, int y, const std::string& text, TextRaster& out);

}  // namespace graph
