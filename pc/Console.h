// SPDX-License-Identifier: GPL-2.0-or-later
// Where the run time's text output goes: standard output on the host, a record in the simulation.
#pragma once
#include <string_view>

class ConsoleOut {
public:
    virtual ~ConsoleOut() = default;
    // Returns 0, or the DOS error code of a failed write.
    virtual int Write(std::string_view text) = 0;
};
