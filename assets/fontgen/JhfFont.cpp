// SPDX-License-Identifier: GPL-2.0-or-later
#include "assets/fontgen/JhfFont.h"

#include <iterator>
#include <stdexcept>
#include <string>

namespace fontgen {

namespace {

// A record: glyph number, vertex count, then that many pairs of characters. Each character
// is a coordinate offset by 'R'; the first pair holds the bearings, and " R" lifts the pen.
constexpr std::size_t NumberWidth = 5;
constexpr std::size_t CountWidth = 3;
constexpr char Origin = 'R';
constexpr char PenUpX = ' ';
constexpr char Lowest = ' ';
constexpr char Highest = '~';

// Reads a number set flush right in a fixed-width field: blanks may lead it but not follow a
// digit, so "   12" gives 12 while "1 2" throws. The caller must have checked that `pos + width`
// lies within the text, as the loop does not.
int Field(const std::string& text, std::size_t pos, std::size_t width, std::size_t record) {
    int value = 0;
    bool digits = false;
    for (std::size_t i = pos; i < pos + width; ++i) {
        const char c = text[i];
        if (c == ' ' && !digits) continue;
        if (c < '0' || c > '9')
            throw std::runtime_error("record " + std::to_string(record) + ": bad number field");
        value = value * 10 + (c - '0');
        digits = true;
    }
    if (!digits)
        throw std::runtime_error("record " + std::to_string(record) + ": empty number field");
    return value;
}

}  // namespace

std::vector<JhfGlyph> ReadJhf(std::istream& in) {
    // Line ends carry no meaning: a record that wraps simply goes on in the next line.
    std::string text;
    for (auto it = std::istreambuf_iterator<char>(in); it != std::istreambuf_iterator<char>(); ++it)
        if (*it != '\n' && *it != '\r') text.push_back(*it);

    std::vector<JhfGlyph> glyphs;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t record = glyphs.size() + 1;
        // Without this, blanks left at the end would be read as one more record and throw.
        if (text.find_first_not_of(' ', pos) == std::string::npos) break;  // trailing blanks
        if (text.size() - pos < NumberWidth + CountWidth)
            throw std::runtime_error("record " + std::to_string(record) + ": truncated header");
        // The glyph number is only checked for form and then dropped; a glyph is known by its
        // place in the file.
        Field(text, pos, NumberWidth, record);
        const int count = Field(text, pos + NumberWidth, CountWidth, record);
        pos += NumberWidth + CountWidth;
        // The count includes the bearings pair, so 1 is a valid glyph without strokes and 0 is
        // malformed.
        if (count < 1)
            throw std::runtime_error("record " + std::to_string(record) + ": no bearings");
        // Checked once here, so that the loop can index both characters of each pair without
        // looking at the end of the text.
        if (text.size() - pos < 2 * static_cast<std::size_t>(count))
            throw std::runtime_error("record " + std::to_string(record) + ": truncated vertices");

        JhfGlyph glyph;
        for (int i = 0; i < count; ++i, pos += 2) {
            const char cx = text[pos], cy = text[pos + 1];
            // This holds every offset from 'R' (82) within -50 to 44.
            if (cx < Lowest || cx > Highest || cy < Lowest || cy > Highest)
                throw std::runtime_error("record " + std::to_string(record) + ": bad character");
            if (i == 0) {
                // The pair "MW" gives left -5 and right 5, since 'M' is 77 and 'W' is 87.
                glyph.left = cx - Origin;
                glyph.right = cy - Origin;
            } else if (cx == PenUpX) {
                // Past the first pair a blank x is no coordinate, so it must come with 'R'. In the
                // bearings it would simply mean -50.
                if (cy != Origin)
                    throw std::runtime_error("record " + std::to_string(record) + ": bad pen lift");
                glyph.vertices.push_back({0, 0, true});
            } else {
                glyph.vertices.push_back({cx - Origin, cy - Origin, false});
            }
        }
        glyphs.push_back(std::move(glyph));
    }
    return glyphs;
}

}  // namespace fontgen
