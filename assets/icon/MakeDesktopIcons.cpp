// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the helicopter icon, from the pixel table in launcher/HeliIcon.h, as the desktop's PNG
// icons: FOLDER/NxN/apps/vorngame.png (the hicolor theme's layout) for each size asked for, scaled
// from the 32x32 table pixel for pixel (each output pixel takes the table pixel it falls on), the
// background see-through.
//
// usage: MakeDesktopIcons FOLDER SIZE...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/HeliIcon.h"
#include "render/picture/PngWriter.h"

namespace {

constexpr int SeeThrough = 16;  // the palette entry after the 16 colours

bool Write(const std::filesystem::path& folder, int size) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int index = HeliIcon::ColourIndex(
                HeliIcon::Rows[y * HeliIcon::Size / size][x * HeliIcon::Size / size]);
            pixels[static_cast<std::size_t>(y) * size + x] =
                static_cast<std::uint8_t>(index < 0 ? SeeThrough : index);
        }
    std::vector<std::uint32_t> palette;
    for (const HeliIcon::Rgb& c : HeliIcon::Palette)
        palette.push_back(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
    palette.push_back(0);
    std::filesystem::path dir =
        folder / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return WritePng((dir / "vorngame.png").string(), size, size, pixels, palette, false,
                    SeeThrough);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER SIZE...\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        if (size < 1 || !Write(argv[1], size)) {
            std::fprintf(stderr, "%s: cannot write the %s icon in %s\n", argv[0], argv[i], argv[1]);
            return 1;
        }
    }
    return 0;
}
