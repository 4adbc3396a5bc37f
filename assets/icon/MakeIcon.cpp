// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the launcher's application icon as a .ico file: one 32x32 image in
// 16 colours (4 bits per pixel) with a transparency mask, from the pixel
// table in launcher/HeliIcon.h.
//
// usage: MakeIcon OUTPUT.ico
#include <cstdint>
#include <cstdio>
#include <vector>

#include "assets/HeliIcon.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The image as stored in the file: BITMAPINFOHEADER, palette, colour bits,
// mask bits. Both bitmaps run bottom row first, rows padded to 4 bytes.
std::vector<std::uint8_t> Image() {
    constexpr int N = HeliIcon::Size;
    constexpr int ColourRowBytes = N / 2;  // 4 bits a pixel; 16 is already a multiple of 4
    constexpr int MaskRowBytes = N / 8;    // 1 bit a pixel; 4 bytes
    std::vector<std::uint8_t> out;

    Put32(out, 40);     // header size
    Put32(out, N);      // width
    Put32(out, 2 * N);  // height of colour bits and mask together
    Put16(out, 1);      // planes
    Put16(out, 4);      // bits per pixel
    Put32(out, 0);      // no compression
    Put32(out, (ColourRowBytes + MaskRowBytes) * N);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 16);  // colours used
    Put32(out, 0);

    for (const HeliIcon::Rgb& c : HeliIcon::Palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }

    for (int y = N - 1; y >= 0; --y)
        for (int x = 0; x < N; x += 2) {
            int left = HeliIcon::ColourIndex(HeliIcon::Rows[y][x]);
            int right = HeliIcon::ColourIndex(HeliIcon::Rows[y][x + 1]);
            // Transparent pixels carry colour 0 under a set mask bit.
            if (left < 0) left = 0;
            if (right < 0) right = 0;
            out.push_back(static_cast<std::uint8_t>(left << 4 | right));
        }

    for (int y = N - 1; y >= 0; --y)
        for (int x = 0; x < N; x += 8) {
            std::uint8_t bits = 0;
            for (int i = 0; i < 8; ++i)
                if (HeliIcon::ColourIndex(HeliIcon::Rows[y][x + i]) == HeliIcon::Transparent)
                    bits |= 0x80 >> i;
            out.push_back(bits);
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
        return 2;
    }
    std::vector<std::uint8_t> image = Image();

    std::vector<std::uint8_t> file;
    Put16(file, 0);  // reserved
    Put16(file, 1);  // icon
    Put16(file, 1);  // one image
    file.push_back(HeliIcon::Size);
    file.push_back(HeliIcon::Size);
    file.push_back(16);  // colours
    file.push_back(0);
    Put16(file, 1);  // planes
    Put16(file, 4);  // bits per pixel
    Put32(file, static_cast<std::uint32_t>(image.size()));
    Put32(file, 6 + 16);  // image follows the directory
    file.insert(file.end(), image.begin(), image.end());

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
