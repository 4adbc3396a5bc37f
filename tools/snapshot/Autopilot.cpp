// SPDX-License-Identifier: GPL-2.0-or-later
#include "snapshot/Autopilot.h"

#include "game/Globals.h"

namespace {

constexpr int BeamOffset = 35;  // the beam's column from the cannon's left edge
constexpr int CannonTop = 380;  // nothing below is the helicopter's
constexpr std::uint8_t HitColour = 14;
constexpr int AimTolerance = 5;  // one step of the cannon

constexpr int BeamRows = 35, RowPitch = 10;  // the beam tests rows 10r-1 for r 35 down to 1

// Whether a beam from this column would meet yellow at one of the rows it tests.
bool InLine(const Framebuffer& fb, int column) {
    if (column < 0 || column >= Framebuffer::Width) return false;
    for (int r = 1; r <= BeamRows; ++r)
        if (fb.Get(column, RowPitch * r - 1) == HitColour) return true;
    return false;
}

}  // namespace

void Autopilot::Play(Simulation& sim) {
    const Framebuffer& fb = sim.Pc().Screen();
    long sum = 0, count = 0;
    for (int y = 0; y < CannonTop; ++y)
        for (int x = 0; x < Framebuffer::Width; ++x)
            if (fb.Get(x, y) == HitColour) {
                sum += x;
                ++count;
            }
    std::optional<PcKey> want;
    const int beam = CannonX + BeamOffset;
    if (InLine(fb, beam)) {
        want = keys::Space;
    } else if (count > 0) {
        int target = static_cast<int>(sum / count);
        if (beam < target - AimTolerance)
            want = keys::Right;
        else if (beam > target + AimTolerance)
            want = keys::Left;
    }
    Hold(sim, want);
}

void Autopilot::Stop(Simulation& sim) { Hold(sim, std::nullopt); }

void Autopilot::Hold(Simulation& sim, std::optional<PcKey> key) {
    if (held_ == key) return;
    if (held_) sim.Release(*held_, sim.Now());
    if (key) sim.Press(*key, sim.Now());
    held_ = key;
}
