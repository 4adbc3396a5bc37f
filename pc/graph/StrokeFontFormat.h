// SPDX-License-Identifier: GPL-2.0-or-later
// The payload of a linked stroked font, as the font generator writes it and the library reads it.
//
// Layout (little-endian), coordinates in font units with y growing downwards:
//   0  first character code                       8 bits
//   1  glyph count (first + count <= 256)         8 bits
//   2  top: the highest point of any glyph        8 bits signed
//   3  baseline: the foot of capitals and digits  8 bits signed
//   4  bottom: the lowest point of any glyph      8 bits signed
//   5  zero
//   6  pixels per unit at normal size, numerator 16 bits
//   8  ... and denominator                        16 bits
//  10  vertex count                               16 bits
//  12  glyphs: first vertex 16 bits, vertex count 16 bits, left and right bearing 8 bits signed
//  each
//   .. vertices: x, y 8 bits signed each; an x of StrokePenUp ends a stroke (its y is StrokePenUp
//   too)
#pragma once
#include <cstddef>
#include <cstdint>

namespace graph {

inline constexpr std::size_t StrokeFirstOffset = 0;
inline constexpr std::size_t StrokeCountOffset = 1;
inline constexpr std::size_t StrokeTopOffset = 2;
inline constexpr std::size_t StrokeBaselineOffset = 3;
inline constexpr std::size_t StrokeBottomOffset = 4;
inline constexpr std::size_t StrokeScaleNumOffset = 6;
inline constexpr std::size_t StrokeScaleDenOffset = 8;
inline constexpr std::size_t StrokeVertexCountOffset = 10;
inline constexpr std::size_t StrokeHeaderSize = 12;

inline constexpr std::size_t StrokeGlyphSize = 6;
inline constexpr std::size_t StrokeGlyphFirstOffset = 0;
inline constexpr std::size_t StrokeGlyphCountOffset = 2;
inline constexpr std::size_t StrokeGlyphLeftOffset = 4;
inline constexpr std::size_t StrokeGlyphRightOffset = 5;

inline constexpr std::size_t StrokeVertexSize = 2;
inline constexpr std::int8_t StrokePenUp = -128;

inline constexpr std::size_t StrokeCodeRange = 256;

}  // namespace graph
