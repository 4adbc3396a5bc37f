// SPDX-License-Identifier: GPL-2.0-or-later
// The application icon: a helicopter facing right, drawn pixel by pixel.
// tools/icon turns this table into the .ico of the Windows build and the desktop's icons;
// the launcher's and the game's SDL2 windows use it directly.
#pragma once

#include <array>
#include <cstdint>

namespace HeliIcon {

inline constexpr int Size = 32;

// One character per pixel, top row first:
//   .  transparent   K  black      Y  yellow
//   B  blue          C  light blue R  red
inline constexpr std::array<const char*, Size> Rows = {
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
    "....KKKKKKKKKKKKKKKKKKKKKKKKKKK.", "....................KK..........",
    "....................KK..........", "..K.................KK..........",
    ".KRK............KKKKKKKKKK......", ".KRK..........KKYYYYYYYKBBKK....",
    ".KRRK........KYYYYYYYYYKBBCBK...", ".KRRRK......KYYYYYYYYYYKBBBCBK..",
    ".KRRRRKKKKKKKYYYYYYYYYYKBBBBBK..", ".KRRRKYYYYYYYYYYYYYYYYYKKBBBBBK.",
    ".KRRRKYYYYYYYYYYYYYYYYYYKKKKKKK.", ".KRRRKYYYYYYYYYYYYYYYYYYYYYYYYK.",
    ".KRRRRKKKKKKKYYYYYYYYYYYYYYYYK..", ".KRRRK......KYYYYYYYYYYYYYYYYK..",
    ".KRRK........KYYYYYYYYYYYYYYK...", ".KRK..........KKYYYYYYYYYYKK....",
    ".KRK............KKKKKKKKKK......", "..K.............K.........K.....",
    "................K.........K...K.", "............KKKKKKKKKKKKKKKKKK..",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
};

inline constexpr int Transparent = -1;

// Index into the standard 16-colour palette, or Transparent; -2 for a
// character the table must not hold.
inline constexpr int ColourIndex(char c) {
    switch (c) {
        case '.':
            return Transparent;
        case 'K':
            return 0;
        case 'B':
            return 1;
        case 'R':
            return 4;
        case 'C':
            return 9;
        case 'Y':
            return 14;
        default:
            return -2;
    }
}

struct Rgb {
    std::uint8_t r, g, b;
};

// The standard EGA/VGA 16-colour palette.
inline constexpr std::array<Rgb, 16> Palette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The pixel at (x, y) as 0xAARRGGBB; transparent black where the table has no colour.
inline constexpr std::uint32_t Argb(int x, int y) {
    int index = ColourIndex(Rows[y][x]);
    if (index < 0) return 0;
    const Rgb& c = Palette[index];
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Catch a mistyped table at compile time rather than in a picture.
inline constexpr bool TableIsWellFormed() {
    for (const char* row : Rows) {
        int n = 0;
        for (; row[n] != '\0'; ++n)
            if (ColourIndex(row[n]) == -2) return false;
        if (n != Size) return false;
    }
    return true;
}
static_assert(TableIsWellFormed(), "icon rows must be 32 known characters");

}  // namespace HeliIcon
