// SPDX-License-Identifier: GPL-2.0-or-later
#include "render/picture/PngWriter.h"

#include <zlib.h>

#include <fstream>

namespace {

// Writes a picture of palette indices, one byte a pixel, as a PNG file. WritePng builds the data
// of each chunk in memory and Chunk frames it with length, type and check sum. The pixels are
// packed before the file is opened, so a failure to pack leaves a file already there untouched.
constexpr std::uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t BitDepth = 8, IndexedColour = 3, NoFilter = 0;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Highest byte first, as PNG wants: 258 becomes 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(std::ofstream& f, const char type[4], const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> head;
    Put32(head, static_cast<std::uint32_t>(data.size()));
    f.write(reinterpret_cast<const char*>(head.data()), 4);
    // Type and data are joined because the check sum covers both, but not the length.
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    f.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    std::vector<std::uint8_t> crc;
    Put32(crc, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    f.write(reinterpret_cast<const char*>(crc.data()), 4);
}

}  // namespace

bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& indices, const std::vector<std::uint32_t>& palette,
              bool quick, int transparent) {
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {BitDepth, IndexedColour, 0, 0, 0});

    std::vector<std::uint8_t> colours;
    for (std::uint32_t c : palette)
        colours.insert(colours.end(),
                       {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c)});

    std::vector<std::uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        // Each row starts with its filter byte, so a row of 320 pixels takes 321 bytes. `indices`
        // must hold width * height entries.
        rows.push_back(NoFilter);
        auto row = indices.begin() + static_cast<long>(y) * width;
        rows.insert(rows.end(), row, row + width);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(packedSize);
    // packedSize goes in as the room available and comes out as the bytes used, hence the resize.
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()),
                  quick ? Z_BEST_SPEED : Z_BEST_COMPRESSION) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(Signature), sizeof Signature);
    Chunk(f, "IHDR", header);
    // The palette has to come before tRNS, and both before IDAT.
    Chunk(f, "PLTE", colours);
    if (transparent >= 0) {
        // Opaque up to the see-through entry, which is the last one listed.
        std::vector<std::uint8_t> alpha(static_cast<std::size_t>(transparent) + 1, 0xFF);
        // For entry 2 the list is FF, FF, 00; PNG takes entries beyond the list as opaque.
        alpha.back() = 0;
        Chunk(f, "tRNS", alpha);
    }
    Chunk(f, "IDAT", packed);
    Chunk(f, "IEND", {});
    return static_cast<bool>(f);
}
