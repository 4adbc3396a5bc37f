// SPDX-License-Identifier: GPL-2.0-or-later
// What the graphics library needs from the machine beneath it.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "pc/graph/DrawCost.h"

namespace graph {

class MachineServices {
public:
    virtual ~MachineServices() = default;
    // True when a VGA-class display is there to draw on. A host without one says why (once, on its
    // own error stream) and answers false.
    virtual bool DetectVga() = 0;
    // Writes the line on the console and halts the program with exit code 1. Never returns.
    [[noreturn]] virtual void Fatal(const std::string& line) = 0;
    // Charges the machine clock for drawing work, as one stretch of it: work of several kinds
    // that shows as one (a flood fill's scan and its pixels) has nothing on the screen change
    // between its parts.
    virtual void Charge(std::initializer_list<DrawWork> work) = 0;
    void Charge(DrawCost kind, std::uint32_t count) { Charge({{kind, count}}); }
};

}  // namespace graph
