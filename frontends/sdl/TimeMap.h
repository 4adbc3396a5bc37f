// SPDX-License-Identifier: GPL-2.0-or-later
// Machine time against real time. Machine time m is due at real time RealOf(m); the machine may
// run ahead (drawing is charged before it is seen), and waits bring real time up to it. When the
// machine has fallen far behind (the process was stalled, a window dragged), the map is moved
// rather than letting the program rush through the time it lost.
#pragma once
#include <cstdint>

#include "pc/Time.h"

namespace host {

inline constexpr Micros MaxLag = 50 * MicrosPerMilli;

class TimeMap {
public:
    void Anchor(Micros machine, Micros real) {
        offset_ = static_cast<std::int64_t>(real) - static_cast<std::int64_t>(machine);
    }

    Micros RealOf(Micros machine) const {
        if (machine == Forever) return Forever;
        std::int64_t r = static_cast<std::int64_t>(machine) + offset_;
        return r < 0 ? 0 : static_cast<Micros>(r);
    }
    Micros MachineOf(Micros real) const {
        std::int64_t m = static_cast<std::int64_t>(real) - offset_;
        return m < 0 ? 0 : static_cast<Micros>(m);
    }

    // Machine time stood still for `d` of real time (the PC was paused).
    void Shift(Micros d) { offset_ += static_cast<std::int64_t>(d); }

    // Re-anchors when real time has passed the machine's time by more than `lag`; true if so.
    bool Follow(Micros machineNow, Micros realNow, Micros lag = MaxLag) {
        if (realNow <= RealOf(machineNow) + lag) return false;
        Anchor(machineNow, realNow);
        return true;
    }

private:
    std::int64_t offset_ = 0;
};

}  // namespace host
