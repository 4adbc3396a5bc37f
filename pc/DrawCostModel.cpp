// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/DrawCostModel.h"

#include <array>

// The reference PC: a 386 at 25 MHz with a 16-bit ISA VGA card in 640x480x16. The VGA is planar:
// one byte covers 8 pixels of a plane, and each ISA access takes about 0.5 us.
namespace {

using graph::DrawCost;

struct Rate {
    DrawCost kind;
    double micros;  // per unit
};

constexpr std::array<Rate, 9> Rates = {{
    // Entering the driver, clipping and setting up the card's registers.
    {DrawCost::Call, 300.0},
    // Solid fills write 8 pixels per byte through the set/reset logic: 0.5 us / 8.
    {DrawCost::SolidPixels, 0.0625},
    // Image copies read and write all four planes: about 0.4 us a pixel.
    {DrawCost::BlockPixels, 0.4},
    // Each line pixel is a read-modify-write of one byte after computing its address.
    {DrawCost::LinePixels, 2.5},
    // Bitmap text tests each pixel of its cells and plots the lit ones.
    {DrawCost::TextPixels, 0.8},
    // A flood fill reads back the screen, keeps its span stack and writes each pixel.
    {DrawCost::FloodPixels, 4.0},
    // Looking at a pixel while scanning for span ends: one planar read.
    {DrawCost::FloodTests, 0.5},
    {DrawCost::PixelWrites, 20.0},
    {DrawCost::PixelReads, 20.0},
}};

constexpr double RateOf(DrawCost kind) {
    for (const Rate& r : Rates)
        if (r.kind == kind) return r.micros;
    return 0.0;
}

}  // namespace

Micros DrawCostModel::Charge(DrawCost kind, std::uint32_t count) {
    if (!enabled_) return 0;
    carry_ += RateOf(kind) * count;
    auto whole = static_cast<Micros>(carry_);
    carry_ -= static_cast<double>(whole);
    return whole;
}
