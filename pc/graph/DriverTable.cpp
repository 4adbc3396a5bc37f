// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/graph/DriverTable.h"

#include "dos/GraphConstants.h"

namespace graph {

namespace {

constexpr const char* DriverFileSuffix = ".BGI";

bool ValidColours(int colours) { return colours == 2 || colours == 4 || colours == 16; }

}  // namespace

// All or nothing: one entry that fails the checks rejects the whole table, so a caller gets every
// mode or nullopt.
std::optional<std::vector<ModeInfo>> ParseDriverTable(std::span<const std::uint8_t> payload) {
    if (payload.empty()) return std::nullopt;
    const std::size_t count = payload[0];
    // The length must match the count byte exactly, so truncated tables and trailing bytes are
    // both refused before any entry is read.
    if (count == 0 || payload.size() != DriverTableBytes(count)) return std::nullopt;
    std::vector<ModeInfo> modes;
    modes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A table of i entries ends where entry i begins, so its size serves as the offset.
        const std::uint8_t* e = payload.data() + DriverTableBytes(i);
        // Width and height are stored low byte first: 0x80, 0x02 gives 640.
        ModeInfo m{e[0], e[1], e[2] | (e[3] << 8), e[4] | (e[5] << 8), e[6]};
        if (m.driver < CGA || m.driver > PC3270 || m.width == 0 || m.height == 0 ||
            !ValidColours(m.colours))
            return std::nullopt;
        modes.push_back(m);
    }
    return modes;
}

std::string DriverBlockName(Integer driver) {
    switch (driver) {
        case CGA:
        case MCGA:
            return "CGA";
        case EGA:
        case EGA64:
        case EGAMono:
        case VGA:
            return "EGAVGA";
        case IBM8514:
            return "IBM8514";
        case HercMono:
            return "HERC";
        case ATT400:
            return "ATT";
        case PC3270:
            return "PC3270";
        default:
            return "";
    }
}

std::string DriverFileName(Integer driver) {
    std::string name = DriverBlockName(driver);
    // An unknown driver keeps its empty name instead of becoming a bare suffix; VGA gives
    // EGAVGA.BGI.
    return name.empty() ? name : name + DriverFileSuffix;
}

}  // namespace graph
