// SPDX-License-Identifier: GPL-2.0-or-later
// The main loop: one helicopter hop per pass, with five player turns spread between its actions.
#include <cmath>

#include "game/units/GameIO.h"
#include "game/Globals.h"
#include "dos/Graph.h"
#include "dos/System.h"
#include "game/Vorngame.h"

namespace {
constexpr Real StepLength = 50.0;
}

// Zero is handled apart because 0/0 is NaN, which Trunc answers with run-time error 207.
Real Sign(Real x) {
    if (x == 0.0) return 0.0;
    return x / std::fabs(x);
}

// A new target is drawn on every pass, so the helicopter wanders instead of flying one course to
// its end. The inner loop ends only when a hop lands exactly on the target, and then the generator
// is reseeded.
void FlightLoop() {
    for (;;) {
        Randomize();
        do {
            TargetX = static_cast<Integer>(Random(490));
            TargetY = static_cast<Integer>(Random(220));
            PlayerTurn();
            PutImage(HeliX, HeliY, HeliFrameA, NormalPut);
            ToneOn(200);
            Pause(5);
            ToneOff();
            PlayerTurn();
            Pause(95);
            PutImage(HeliX, HeliY, HeliFrameB, NormalPut);
            ToneOn(190);
            Pause(5);
            ToneOff();
            PlayerTurn();
            Pause(95);
            DeltaX = static_cast<Integer>(TargetX - HeliX);
            DeltaY = static_cast<Integer>(TargetY - HeliY);
            PlayerTurn();
            // Only the direction of the target counts, not its distance: from HeliX 160 with
            // TargetX 300, Sign gives 1 and HeliX becomes 210.
            HeliX = static_cast<Integer>(HeliX + Trunc(Sign(DeltaX) * StepLength));
            HeliY = static_cast<Integer>(HeliY + Trunc(Sign(DeltaY) * StepLength));
            PlayerTurn();
        } while (!(HeliX == TargetX && HeliY == TargetY));
    }
}
