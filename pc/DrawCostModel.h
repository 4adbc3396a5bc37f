// SPDX-License-Identifier: GPL-2.0-or-later
// What each kind of drawing work cost on the period PC, in microseconds.
#pragma once
#include <cstdint>

#include "pc/Time.h"
#include "pc/graph/DrawCost.h"

class DrawCostModel {
public:
    explicit DrawCostModel(bool enabled) : enabled_(enabled) {}
    bool Enabled() const { return enabled_; }
    // Time for `count` units of `kind`, in microseconds (fractions carried over).
    Micros Charge(graph::DrawCost kind, std::uint32_t count);

private:
    bool enabled_;
    double carry_ = 0;
};
