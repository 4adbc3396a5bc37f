// SPDX-License-Identifier: GPL-2.0-or-later
// The payload of a linked driver: the modes it serves. Our own layout, little-endian:
//   0  number of modes n (at least 1)
//   1  n entries of ModeEntrySize bytes: driver number, mode number, width (16 bits),
//      height (16 bits), colours (2, 4 or 16)
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dos/Types.h"

namespace graph {

inline constexpr std::size_t ModeEntrySize = 7;

struct ModeInfo {
    Integer driver;
    Integer mode;
    int width;
    int height;
    int colours;
};

// The size a table of `count` modes takes.
constexpr std::size_t DriverTableBytes(std::size_t count) { return 1 + count * ModeEntrySize; }

// The modes of a driver payload, or nothing when it is not a well-formed table.
std::optional<std::vector<ModeInfo>> ParseDriverTable(std::span<const std::uint8_t> payload);

// The file the library seeks for a driver number, "" for numbers it does not know.
std::string DriverFileName(Integer driver);

// The linked block's name for that file ("EGAVGA" for "EGAVGA.BGI").
std::string DriverBlockName(Integer driver);

}  // namespace graph
