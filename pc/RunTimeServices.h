// SPDX-License-Identifier: GPL-2.0-or-later
// What the run time needs of the machine beneath it: its clock and its two waits.
#pragma once

#include "pc/Time.h"

class RunTimeServices {
public:
    virtual ~RunTimeServices() = default;
    virtual Micros Now() const = 0;
    // Microseconds since midnight, as the BIOS's clock counts them.
    virtual Micros TimeOfDay() const = 0;
    // Time passes until `deadline`.
    virtual void WaitUntil(Micros deadline) = 0;
    // Time passes until a key is in the BIOS buffer.
    virtual void WaitForKey() = 0;
};
