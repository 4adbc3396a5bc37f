// SPDX-License-Identifier: GPL-2.0-or-later
#include "assets/fontgen/StrokePayload.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "pc/graph/StrokeFontFormat.h"

namespace fontgen {

namespace {

// Every .jhf font of hershey-fonts-data stands its capitals and digits on this row.
constexpr int HersheyBaseline = 9;

// Stores the low byte first, so 0x1234 becomes 34 12. A larger value throws rather than losing its
// high bits; `out` must already reach `at + 1`.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, unsigned value) {
    if (value > std::numeric_limits<std::uint16_t>::max())
        throw std::runtime_error("value too large for the font");
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// StrokePenUp itself is refused along with everything below it, so that no real coordinate can be
// mistaken for a lift of the pen.
std::uint8_t Signed8(int value) {
    if (value <= graph::StrokePenUp || value > std::numeric_limits<std::int8_t>::max())
        throw std::runtime_error("coordinate out of range for the font");
    return static_cast<std::uint8_t>(static_cast<std::int8_t>(value));
}

}  // namespace

std::vector<std::uint8_t> StrokePayload(const std::vector<JhfGlyph>& glyphs, unsigned firstCode,
                                        Scale scale) {
    // The sum is the code just after the last glyph, so it may equal the range but not pass it: 95
    // glyphs from 32 on end before 127.
    if (glyphs.empty() || firstCode + glyphs.size() > graph::StrokeCodeRange)
        throw std::runtime_error("glyphs outside the character codes");
    if (scale.numerator == 0 || scale.denominator == 0) throw std::runtime_error("zero scale");

    // Both start on the baseline, so the extent includes it even when no glyph touches it. With y
    // growing downwards the top is the smallest value. Pen lifts are left out, as their 0, 0 is no
    // point of the drawing.
    int top = HersheyBaseline, bottom = HersheyBaseline;
    std::size_t vertexCount = 0;
    for (const JhfGlyph& g : glyphs) {
        for (const JhfVertex& v : g.vertices) {
            if (v.penUp) continue;
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
        }
        // Pen lifts count here, since each takes a vertex's place in the payload.
        vertexCount += g.vertices.size();
    }

    // The payload is the header, then one entry for each glyph, then the vertices of all glyphs in
    // one run.
    const std::size_t tableEnd = graph::StrokeHeaderSize + glyphs.size() * graph::StrokeGlyphSize;
    std::vector<std::uint8_t> out(tableEnd + vertexCount * graph::StrokeVertexSize, 0);
    out[graph::StrokeFirstOffset] = static_cast<std::uint8_t>(firstCode);
    out[graph::StrokeCountOffset] = static_cast<std::uint8_t>(glyphs.size());
    out[graph::StrokeTopOffset] = Signed8(top);
    out[graph::StrokeBaselineOffset] = Signed8(HersheyBaseline);
    out[graph::StrokeBottomOffset] = Signed8(bottom);
    Put16(out, graph::StrokeScaleNumOffset, scale.numerator);
    Put16(out, graph::StrokeScaleDenOffset, scale.denominator);
    // The 16-bit limit on the total also covers each glyph's first index and count below, as
    // neither can exceed it.
    Put16(out, graph::StrokeVertexCountOffset, static_cast<unsigned>(vertexCount));

    // `first` counts vertices while `at` counts bytes. Glyphs of 5 and 3 vertices get the first
    // indices 0 and 5.
    std::size_t first = 0;
    std::size_t at = tableEnd;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const JhfGlyph& g = glyphs[i];
        if (g.left > g.right) throw std::runtime_error("glyph with negative width");
        const std::size_t entry = graph::StrokeHeaderSize + i * graph::StrokeGlyphSize;
        Put16(out, entry + graph::StrokeGlyphFirstOffset, static_cast<unsigned>(first));
        Put16(out, entry + graph::StrokeGlyphCountOffset, static_cast<unsigned>(g.vertices.size()));
        out[entry + graph::StrokeGlyphLeftOffset] = Signed8(g.left);
        out[entry + graph::StrokeGlyphRightOffset] = Signed8(g.right);
        for (const JhfVertex& v : g.vertices) {
            const auto penUp = static_cast<std::uint8_t>(graph::StrokePenUp);
            // The marker goes into both bytes directly, because Signed8 would refuse it.
            out[at++] = v.penUp ? penUp : Signed8(v.x);
            out[at++] = v.penUp ? penUp : Signed8(v.y);
        }
        first += g.vertices.size();
    }
    return out;
}

}  // namespace fontgen
