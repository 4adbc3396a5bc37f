// SPDX-License-Identifier: GPL-2.0-or-later
// The host's one way into the PC for keys. Every change (from the keyboard, a controller, or the
// matching after a flood) is kept in the host's own record of the PC keys it holds down, then
// handed to the machine at its stamp. The host decides by its own record, never by reading the
// emulated keyboard.
#pragma once
#include <vector>

#include "pc/MachineView.h"

namespace host {

class KeyEntry {
public:
    bool IsDown(PcKey key) const;
    bool CtrlDown() const { return IsDown(keys::LeftCtrl) || IsDown(keys::RightCtrl); }
    bool AltDown() const { return IsDown(keys::LeftAlt) || IsDown(keys::RightAlt); }

    // Machine time `at` is the event's stamp, which the machine has reached.
    void Enter(MachineView& m, const KeyChange& change, Micros at);

private:
    std::vector<PcKey> down_;  // a handful at most
};

}  // namespace host
