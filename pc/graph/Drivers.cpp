// SPDX-License-Identifier: GPL-2.0-or-later
// The drivers linked into the program: each block's payload is its table of modes.
#include "pc/graph/DriverTable.h"
#include "dos/GraphConstants.h"
#include "pc/graph/LinkedBlock.h"

namespace {

// Builds the tables of modes for the drivers linked into the program, as constant bytes put
// together at compile time. Each table becomes one writable block of a header followed by its
// payload, and the compiler checks that the leading count agrees with the entries listed. Sizes go
// in as two bytes, low one first, through the two helpers here.
constexpr std::uint8_t Low(int v) { return static_cast<std::uint8_t>(v & 0xFF); }
// A width of 640 is stored as 128 then 2, since 2 * 256 + 128 = 640.
constexpr std::uint8_t High(int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }

}  // namespace

// One mode entry of a driver table (see DriverTable.h).
#define VORN_MODE(driver, mode, width, height, colours) \
    driver, mode, Low(width), High(width), Low(height), High(height), colours

// Defines the writable linked block `symbol`: header, then the table of modes.
#define VORN_LINKED_DRIVER(symbol, name, ...)                                             \
    namespace {                                                                           \
    constexpr std::uint8_t symbol##Payload[] = {__VA_ARGS__};                             \
    constexpr auto symbol##Header =                                                       \
        graph::LinkedHeader(graph::LinkedKind::Driver, name, symbol##Payload);            \
    }                                                                                     \
    std::uint8_t symbol[] = {VORN_LINKED_HEADER_BYTES(symbol##Header), __VA_ARGS__};      \
    static_assert(sizeof symbol##Payload == graph::DriverTableBytes(symbol##Payload[0])); \
    static_assert(sizeof symbol == graph::LinkedHeaderSize + sizeof symbol##Payload);     \
    VORN_LINKED_KNOWN(symbol)

// The count must change with the list: 6 entries need 1 + 6 * 7 = 43 payload bytes, or the build
// stops. An entry carries its own driver number, so one block can serve several drivers, as the
// MCGA entry here shows.
VORN_LINKED_DRIVER(LinkedCGA, "CGA", 6, VORN_MODE(CGA, 0, 320, 200, 4),
                   VORN_MODE(CGA, 1, 320, 200, 4), VORN_MODE(CGA, 2, 320, 200, 4),
                   VORN_MODE(CGA, 3, 320, 200, 4), VORN_MODE(CGA, 4, 640, 200, 2),
                   VORN_MODE(MCGA, 5, 640, 480, 2));

// Driver numbers in this block differ, and a mode number has meaning only together with its
// driver: mode 0 is listed for both EGA and EGA64.
VORN_LINKED_DRIVER(LinkedEGAVGA, "EGAVGA", 8, VORN_MODE(EGA, 0, 640, 200, 16),
                   VORN_MODE(EGA, 1, 640, 350, 16), VORN_MODE(EGA64, 0, 640, 200, 16),
                   VORN_MODE(EGA64, 1, 640, 350, 4), VORN_MODE(EGAMono, 3, 640, 350, 2),
                   VORN_MODE(VGA, VGALo, 640, 200, 16), VORN_MODE(VGA, VGAMed, 640, 350, 16),
                   VORN_MODE(VGA, VGAHi, 640, 480, 16));

VORN_LINKED_DRIVER(LinkedHERC, "HERC", 1, VORN_MODE(HercMono, 0, 720, 348, 2));

// The last two modes share a width and differ in height, 200 against 400 lines.
VORN_LINKED_DRIVER(LinkedATT, "ATT", 6, VORN_MODE(ATT400, 0, 320, 200, 4),
                   VORN_MODE(ATT400, 1, 320, 200, 4), VORN_MODE(ATT400, 2, 320, 200, 4),
                   VORN_MODE(ATT400, 3, 320, 200, 4), VORN_MODE(ATT400, 4, 640, 200, 2),
                   VORN_MODE(ATT400, 5, 640, 400, 2));

VORN_LINKED_DRIVER(LinkedPC3270, "PC3270", 1, VORN_MODE(PC3270, 0, 720, 350, 2));
