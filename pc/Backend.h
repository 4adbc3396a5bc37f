// SPDX-License-Identifier: GPL-2.0-or-later
// What stands beneath the machine: the real PC of a player (window, real time) or the
// simulation (virtual time). The machine asks it to let time pass.
#pragma once
#include <string>

#include "pc/MachineView.h"
#include "pc/Time.h"

class Backend {
public:
    virtual ~Backend() = default;
    // Lets machine time reach `deadline` (which may be Forever while waiting for a key). May
    // return earlier, after it delivered input to the machine; the machine then looks again.
    virtual void WaitUntil(MachineView& m, Micros deadline) = 0;
    // Drawing has just been charged to the clock; the backend may show it or catch up.
    virtual void Drawn(MachineView& m) = 0;
    // Whether a VGA-class display is there; when not, says why on the host's error stream.
    virtual bool DetectVga() = 0;
};
