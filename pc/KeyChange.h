// SPDX-License-Identifier: GPL-2.0-or-later
// A change of the PC keyboard's keys, as whatever stands under the machine hands it in.
#pragma once

#include "pc/PcKeys.h"

struct KeyChange {
    enum class Kind : std::uint8_t { Press, Release, ReleaseAll };
    Kind kind = Kind::ReleaseAll;
    PcKey key;  // for Press and Release

    static constexpr KeyChange Press(PcKey k) { return {Kind::Press, k}; }
    static constexpr KeyChange Release(PcKey k) { return {Kind::Release, k}; }
    static constexpr KeyChange ReleaseAll() { return {}; }
    bool operator==(const KeyChange&) const = default;
};
