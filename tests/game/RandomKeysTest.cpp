// SPDX-License-Identifier: GPL-2.0-or-later
// Any stream of key presses and releases keeps the game's invariants.
#include <gtest/gtest.h>

#include <random>

#include "support/GameSession.h"

using namespace testing_support;

namespace {

// Schedules a seeded random stream of key presses, whose holds may overlap, before play starts,
// then tests the counters and positions while the game runs. The first broken rule stops the run
// and is reported with its time.
bool OnGrid(int v, int step, int lo, int hi) { return v >= lo && v <= hi && (v - lo) % step == 0; }

TEST(RandomKeys, NeverBreakTheCountersTheCannonOrTheFlight) {
    // Esc and Break are left out because they can end the game, and the last check needs it still
    // running.
    const PcKey pool[] = {keys::Left, keys::Right, keys::Space,   keys::Keypad4,   keys::Keypad6,
                          keys::Up,   keys::A,     keys::Enter,   keys::LeftShift, keys::Backslash,
                          keys::F1,   keys::Tab,   keys::LeftCtrl};
    std::mt19937 rng(20261222);
    GameSession game;
    // Bursts of fast keys and long holds, over half an hour of play.
    Micros t = Ms(10);
    const Micros end = Ms(30 * 60 * 1000);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
    std::exponential_distribution<double> gapMs(1.0 / 400);
    while (t < end) {
        PcKey k = pool[pick(rng)];
        Micros hold = Ms(gapMs(rng) + 0.1);
        game.sim.Press(k, t);
        game.sim.Release(k, t + hold);
        // About one gap in eight shrinks to a hundredth, which makes the bursts. The added 1 moves
        // t on even when a gap rounds to zero, so the loop ends.
        t += Ms(gapMs(rng) * (rng() % 8 == 0 ? 0.01 : 1.0)) + 1;
    }
    game.Start();
    bool ok = true;
    std::string broken;
    auto check = [&] {
        auto fail = [&](const char* what) {
            ok = false;
            broken = what;
            return true;
        };
        if (LasersLeft < 0) return fail("LasersLeft");
        if (HelicoptersLeft < 0) return fail("HelicoptersLeft");
        if (CannonX < 0 || CannonX > 575 || CannonX % 5 != 0) return fail("CannonX");
        // The step is counted from the lower bound: 160 gives 210, a multiple of 10.
        if (!OnGrid(HeliX, 10, -50, 510)) return fail("HeliX");
        if (!OnGrid(HeliY, 50, -50, 250)) return fail("HeliY");
        return false;
    };
    // Reaching the time limit is the good outcome, so the result is not tested.
    game.RunUntil(check, end + Ms(60000));
    EXPECT_TRUE(ok) << broken << " at " << game.sim.Now();
    EXPECT_FALSE(game.sim.Halted()) << "exit " << game.sim.ExitCode().value_or(-1);
}

}  // namespace
