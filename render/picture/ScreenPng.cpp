// SPDX-License-Identifier: GPL-2.0-or-later
#include "render/picture/ScreenPng.h"

#include <cstdint>
#include <vector>

#include "render/picture/PngWriter.h"

// Copies the framebuffer's shown colours row by row into one byte per pixel and passes them, with
// the standard palette, to WritePng, whose result it returns.
bool WriteScreenPng(const Framebuffer& fb, const std::filesystem::path& path, bool quick) {
    std::vector<std::uint8_t> shown(Framebuffer::Width * Framebuffer::Height);
    for (int y = 0; y < Framebuffer::Height; ++y)
        for (int x = 0; x < Framebuffer::Width; ++x)
            shown[y * Framebuffer::Width + x] = fb.Shown(x, y);
    // No see-through entry is passed, so every colour stays opaque.
    return WritePng(path, Framebuffer::Width, Framebuffer::Height, shown,
                    std::vector<std::uint32_t>(StandardPalette.begin(), StandardPalette.end()),
                    quick);
}
