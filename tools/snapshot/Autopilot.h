// SPDX-License-Identifier: GPL-2.0-or-later
// A player for scripted sessions that cannot be written out key by key (shooting down a whole
// wave): it looks at the screen and the cannon's position and holds the keys a player would,
// the arrows to stand under the helicopter's yellow body and the space bar to fire.
#pragma once
#include <optional>

#include "pc/PcKeys.h"
#include "frontends/sim/Simulation.h"

class Autopilot {
public:
    static constexpr Micros Step = 100 * MicrosPerMilli;  // it looks again this often

    // Looks at the screen now and changes the held key for the next step.
    void Play(Simulation& sim);
    // Lets go of the key it holds.
    void Stop(Simulation& sim);

private:
    void Hold(Simulation& sim, std::optional<PcKey> key);
    std::optional<PcKey> held_;
};
