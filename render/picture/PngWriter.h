// SPDX-License-Identifier: GPL-2.0-or-later
// A picture of palette indices as an 8-bit indexed PNG file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

// `indices` holds width x height palette indices, row by row; palette entries are 0xRRGGBB.
// `quick`: packed fast rather than small, for the many frames of a video. `transparent`: the
// palette entry that is see-through (an icon's background), or -1 for none.
bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& indices, const std::vector<std::uint32_t>& palette,
              bool quick = false, int transparent = -1);
