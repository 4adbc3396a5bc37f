// SPDX-License-Identifier: GPL-2.0-or-later
// Real time on the player's PC, in microseconds since the host started.
#pragma once
#include <chrono>
#include <thread>

#include "pc/Time.h"

namespace host {

class RealClock {
public:
    Micros Now() const {
        return static_cast<Micros>(
            std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - start_).count());
    }
    // A plain sleep; callers use it only for the last stretch of a wait.
    void SleepUntil(Micros t) const {
        std::this_thread::sleep_until(start_ + std::chrono::microseconds(t));
    }

private:
    using Steady = std::chrono::steady_clock;
    Steady::time_point start_ = Steady::now();
};

}  // namespace host
