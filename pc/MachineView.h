// SPDX-License-Identifier: GPL-2.0-or-later
// The machine as what stands beneath it (the player's PC or the simulation) sees it: its clock,
// its screen, and the one way in for keys and time.
#pragma once

#include "pc/Framebuffer.h"
#include "pc/KeyChange.h"
#include "pc/Time.h"

class MachineView {
public:
    virtual Micros Now() const = 0;
    virtual const Framebuffer& Screen() const = 0;
    // The program waits for a key and for nothing else.
    virtual bool WaitingForKey() const = 0;
    // Time passes up to `t`; every device's events due on the way run at their times.
    virtual void AdvanceTo(Micros t) = 0;
    // The earliest time a key change can still happen at, as the program will see it: the
    // present, or the next microsecond once the program has run at the present (it may have
    // read the port then, before the change, and a replay must find it so).
    virtual Micros EarliestInput() const = 0;
    // The key change happens when time reaches `at`, never before EarliestInput; a stamp at or
    // before the present happens at once, with what it sets off at once (a key's first byte at
    // the port).
    virtual void ChangeKey(const KeyChange& change, Micros at) = 0;

protected:
    ~MachineView() = default;
};
