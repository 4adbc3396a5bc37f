// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the Hershey fonts in the .jhf text format of hershey-fonts-data.
#pragma once
#include <istream>
#include <vector>

namespace fontgen {

// One point of a glyph, in font units about the glyph's centre, y growing downwards; or a lift
// of the pen between two strokes.
struct JhfVertex {
    int x = 0;
    int y = 0;
    bool penUp = false;
};

struct JhfGlyph {
    int left = 0;  // bearings: the glyph spans left..right about its centre
    int right = 0;
    std::vector<JhfVertex> vertices;
};

// The glyphs in file order. A record may wrap onto further lines; a malformed record throws
// std::runtime_error naming it.
std::vector<JhfGlyph> ReadJhf(std::istream& in);

}  // namespace fontgen
