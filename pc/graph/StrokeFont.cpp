// SPDX-License-Identifier: GPL-2.0-or-later
// The stroked fonts: glyphs of pen strokes in font units, scaled to pixels by the font's own
// scale and the magnification that the program sets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "pc/graph/Fonts.h"
#include "pc/graph/StrokeFontFormat.h"

namespace graph {

namespace {

// Parses a stroked font's payload and draws and measures text with it. ParseStrokeFont checks the
// whole payload and builds a font object only if every check passes; drawing then relies on those
// checks and does not repeat them. Text is laid out in font units, and each position is turned
// into pixels by one scale, the font's own ratio times the magnification for the size. The results
// go to a TextRaster as dots and lines, so this code knows nothing of colour, clipping or
// direction.
struct Ratio {
    std::int64_t numerator;
    std::int64_t denominator;
};

// Magnification by size. Size 0 draws at normal size (4); sizes past 10 draw as 10.
constexpr Word NormalSize = 4;
constexpr Word LargestSize = 10;
constexpr Ratio Magnification[LargestSize + 1] = {
    {1, 1},                                  // 0: as 4
    {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},  // 1..5
    {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1},  // 6..10
};

// A font that asks for more pixels per unit than this is taken for damaged.
constexpr unsigned MaxPixelsPerUnit = 16;

// The smaller of size and LargestSize keeps the index inside the table: size 25 uses entry 10,
// four times normal.
Ratio MagnificationFor(Word size) {
    if (size == 0) size = NormalSize;
    return Magnification[std::min(size, LargestSize)];
}

// C++ division cuts towards zero, which would round negative coordinates differently from positive
// ones: -7 / 2 gives -3 there, but -4 here.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Font units to pixels, rounded to the nearest pixel.
class UnitScale {
public:
    UnitScale(Ratio font, Ratio magnification)
        : numerator_(font.numerator * magnification.numerator),
          denominator_(font.denominator * magnification.denominator) {}

    // Rounds by taking the floor of the value plus one half, in whole numbers. At a scale of 1/2,
    // 3 units give (6 + 2) / 4 = 2 and -3 units give floor(-4 / 4) = -1, so halves go up on both
    // sides of zero.
    int operator()(std::int64_t units) const {
        const std::int64_t pixels =
            FloorDiv(2 * units * numerator_ + denominator_, 2 * denominator_);
        return static_cast<int>(std::clamp<std::int64_t>(pixels, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    }

private:
    std::int64_t numerator_;
    std::int64_t denominator_;
};

// A run of the font's shared vertex list, with bearings in font units. The parser refuses left >
// right, so the advance is never negative.
struct Glyph {
    std::size_t first;
    std::size_t count;
    int left;
    int right;
    int Advance() const { return right - left; }
};

// Testing x alone is enough for the pen-up mark, because the parser refuses a vertex that has only
// its x set to StrokePenUp.
struct Vertex {
    int x;
    int y;
    bool PenUp() const { return x == StrokePenUp; }
};

class ParsedStrokeFont final : public StrokeFont {
public:
    ParsedStrokeFont(unsigned first, int top, int baseline, Ratio scale, std::vector<Glyph> glyphs,
                     std::vector<Vertex> vertices)
        : first_(first),
          top_(top),
          baseline_(baseline),
          scale_(scale),
          glyphs_(std::move(glyphs)),
          vertices_(std::move(vertices)) {}

    void Draw(Word size, int x, int y, const std::string& text, TextRaster& out) const override {
        const UnitScale scale(scale_, MagnificationFor(size));
        // The pen stays in font units so that rounding errors do not add up. Three glyphs 3 units
        // wide at a scale of 1/2 end at 9 units, or 5 pixels; rounding each glyph would give 6.
        // TextWidth sums in the same way and so agrees.
        std::int64_t pen = 0;
        for (char c : text) {
            const Glyph* glyph = Find(c);
            if (glyph == nullptr) continue;
            // Taking off the left bearing puts the glyph's left edge at the pen; taking off top_
            // below puts the font's highest row at y.
            const auto px = [&](const Vertex& v) { return x + scale(pen + v.x - glyph->left); };
            const auto py = [&](const Vertex& v) { return y + scale(v.y - top_); };
            const Vertex* begin = vertices_.data() + glyph->first;
            const Vertex* const end = begin + glyph->count;
            while (begin != end) {
                const Vertex* stroke =
                    std::find_if(begin, end, [](const Vertex& v) { return v.PenUp(); });
                // A stroke of one point is a dot.
                if (stroke - begin == 1) out.Pixel(px(*begin), py(*begin));
                // Joins neighbouring points. An empty stroke, as between two pen-up marks, draws
                // nothing.
                for (const Vertex* v = begin; v + 1 < stroke; ++v)
                    out.Line(px(v[0]), py(v[0]), px(v[1]), py(v[1]));
                // Steps over the pen-up mark; the last stroke of a glyph may do without one.
                begin = stroke == end ? end : stroke + 1;
            }
            pen += glyph->Advance();
        }
    }

    int TextWidth(Word size, const std::string& text) const override {
        std::int64_t units = 0;
        for (char c : text)
            if (const Glyph* glyph = Find(c)) units += glyph->Advance();
        return UnitScale(scale_, MagnificationFor(size))(units);
    }

    // The rows from the top of the text down to its baseline, both included.
    int TextHeight(Word size) const override {
        return UnitScale(scale_, MagnificationFor(size))(baseline_ - top_) + 1;
    }

private:
    // Characters the font lacks take no room and draw nothing.
    const Glyph* Find(char c) const {
        // Where char is signed, codes from 128 up would otherwise turn into huge unsigned values
        // and never be found.
        const auto code = static_cast<unsigned char>(c);
        if (code < first_ || code - first_ >= glyphs_.size()) return nullptr;
        return &glyphs_[code - first_];
    }

    unsigned first_;
    int top_;
    int baseline_;
    Ratio scale_;
    std::vector<Glyph> glyphs_;
    std::vector<Vertex> vertices_;
};

unsigned Read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (static_cast<unsigned>(bytes[at + 1]) << 8);
}

int ReadSigned(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int8_t>(bytes[at]);
}

}  // namespace

std::unique_ptr<StrokeFont> ParseStrokeFont(std::span<const std::uint8_t> payload) {
    if (payload.size() < StrokeHeaderSize) return nullptr;
    const unsigned first = payload[StrokeFirstOffset];
    const std::size_t glyphCount = payload[StrokeCountOffset];
    const int top = ReadSigned(payload, StrokeTopOffset);
    const int baseline = ReadSigned(payload, StrokeBaselineOffset);
    const int bottom = ReadSigned(payload, StrokeBottomOffset);
    const unsigned num = Read16(payload, StrokeScaleNumOffset);
    const unsigned den = Read16(payload, StrokeScaleDenOffset);
    const std::size_t vertexCount = Read16(payload, StrokeVertexCountOffset);

    // First code 32 with 224 glyphs just fits; 225 would run past code 255.
    if (glyphCount == 0 || first + glyphCount > StrokeCodeRange) return nullptr;
    // A top above StrokePenUp keeps that value from ever being a real y, and a baseline not above
    // the top keeps TextHeight at 1 or more.
    if (top <= StrokePenUp || top > baseline || baseline > bottom) return nullptr;
    if (num == 0 || den == 0 || num > den * MaxPixelsPerUnit) return nullptr;
    const std::size_t vertexStart = StrokeHeaderSize + glyphCount * StrokeGlyphSize;
    // The size must match exactly: 2 glyphs and 10 vertices need 12 + 12 + 20 = 44 bytes. The
    // reads below depend on this, having no bounds checks of their own.
    if (payload.size() != vertexStart + vertexCount * StrokeVertexSize) return nullptr;

    std::vector<Glyph> glyphs;
    glyphs.reserve(glyphCount);
    for (std::size_t i = 0; i < glyphCount; ++i) {
        const std::size_t entry = StrokeHeaderSize + i * StrokeGlyphSize;
        const Glyph glyph{Read16(payload, entry + StrokeGlyphFirstOffset),
                          Read16(payload, entry + StrokeGlyphCountOffset),
                          ReadSigned(payload, entry + StrokeGlyphLeftOffset),
                          ReadSigned(payload, entry + StrokeGlyphRightOffset)};
        // Keeps Draw inside the vertex list. A count of 0 is allowed, for a glyph that only takes
        // room.
        if (glyph.first + glyph.count > vertexCount || glyph.left > glyph.right) return nullptr;
        glyphs.push_back(glyph);
    }

    std::vector<Vertex> vertices;
    vertices.reserve(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const std::size_t at = vertexStart + i * StrokeVertexSize;
        const Vertex v{ReadSigned(payload, at), ReadSigned(payload, at + 1)};
        const bool penUp = v.x == StrokePenUp && v.y == StrokePenUp;
        // A vertex is either a full pen-up mark or a point between top and bottom; half a mark is
        // refused.
        if (!penUp && (v.x == StrokePenUp || v.y < top || v.y > bottom)) return nullptr;
        vertices.push_back(v);
    }
    return std::make_unique<ParsedStrokeFont>(first, top, baseline, Ratio{num, den},
                                              std::move(glyphs), std::move(vertices));
}

}  // namespace graph
