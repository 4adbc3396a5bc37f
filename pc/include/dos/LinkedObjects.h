// SPDX-License-Identifier: GPL-2.0-or-later
// Drivers and fonts linked into the program image, as a program registers them.
#pragma once
#include <cstdint>

// The blocks themselves. They live in the program's writable data, as linked objects did.
extern std::uint8_t LinkedCGA[];
extern std::uint8_t LinkedEGAVGA[];
extern std::uint8_t LinkedHERC[];
extern std::uint8_t LinkedATT[];
extern std::uint8_t LinkedPC3270[];
extern std::uint8_t LinkedGOTH[];
extern std::uint8_t LinkedSANS[];
extern std::uint8_t LinkedLITT[];
extern std::uint8_t LinkedTRIP[];
