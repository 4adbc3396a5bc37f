// SPDX-License-Identifier: GPL-2.0-or-later
// Keys that leave nothing for the game's key reads: the BIOS keeps no key for the lock keys,
// Print Screen and the Windows and menu keys, and the standard read throws F11 and F12 away.
#pragma once
#include <ostream>

#include "pc/PcKeys.h"

namespace testing_support {

struct SilentKey {
    const char* name;
    PcKey key;
};

inline void PrintTo(const SilentKey& k, std::ostream* os) { *os << k.name; }

inline constexpr SilentKey SilentKeys[] = {
    {"NumLock", keys::NumLock},
    {"ScrollLock", keys::ScrollLock},
    {"CapsLock", keys::CapsLock},
    {"PrintScreen", keys::PrintScreen},
    {"LeftWindows", keys::LeftWindows},
    {"RightWindows", keys::RightWindows},
    {"Menu", keys::Menu},
    {"F11", keys::F11},
    {"F12", keys::F12},
};

}  // namespace testing_support
