// SPDX-License-Identifier: GPL-2.0-or-later
// Turning Hershey glyphs into the payload of a linked stroked font (graph/StrokeFontFormat.h).
#pragma once
#include <cstdint>
#include <vector>

#include "assets/fontgen/JhfFont.h"

namespace fontgen {

struct Scale {
    unsigned numerator;  // pixels per font unit at normal size
    unsigned denominator;
};

// `glyphs` are the characters from `firstCode` on. Throws std::runtime_error when they do not fit
// the format.
std::vector<std::uint8_t> StrokePayload(const std::vector<JhfGlyph>& glyphs, unsigned firstCode,
                                        Scale scale);

}  // namespace fontgen
