// SPDX-License-Identifier: GPL-2.0-or-later
// Lets a test run a lambda as the program on a simulated PC.
#pragma once
#include <functional>

#include "frontends/sim/Simulation.h"

namespace testing_support {

inline std::function<void()>& ProgramBody() {
    static std::function<void()> body;
    return body;
}

inline void RunBody() { ProgramBody()(); }

// Starts `body` as the program of `sim`.
inline void StartProgram(Simulation& sim, std::function<void()> body) {
    ProgramBody() = std::move(body);
    sim.Start(RunBody);
}

inline SimOptions NoDrawingCost(SimOptions o = {}) {
    o.machine.periodDrawing = false;
    return o;
}

// The player's PC without its FM card: the game's tones go to the speaker.
inline SimOptions SpeakerPc(SimOptions o = {}) {
    o.machine.fmCard = false;
    return o;
}

}  // namespace testing_support
