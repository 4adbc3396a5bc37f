// SPDX-License-Identifier: GPL-2.0-or-later
// The helicopter's flight: positions, pacing, reseeding, and the sign function.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/GameSession.h"

using namespace testing_support;

namespace {

TEST(Sign, IsZeroOrUnit) {
    EXPECT_EQ(Sign(0.0), 0.0);
    EXPECT_EQ(Sign(-0.0), 0.0);
    EXPECT_EQ(Sign(489.0), 1.0);
    EXPECT_EQ(Sign(-510.0), -1.0);
    EXPECT_EQ(Sign(1e-9), 1.0);
}

// The state seen at the first wait of each step (the 200 Hz tone): the targets just drawn and
// the position before the step's move.
struct StepView {
    Integer heliX, heliY, targetX, targetY;
    std::uint32_t reseeds;
    Micros at;
};

std::vector<StepView> FlyUnattended(SimOptions options, int steps) {
    GameSession game(options);
    game.StartPlaying();
    std::vector<StepView> seen;
    for (int i = 0; i < steps; ++i) {
        EXPECT_TRUE(game.UntilTone(200));
        seen.push_back(
            {HeliX, HeliY, TargetX, TargetY, game.sim.Pc().Rtl().Reseeds(), game.sim.Now()});
        EXPECT_TRUE(game.UntilTone(190));  // move past this step's tone
    }
    return seen;
}

void CheckSteps(const std::vector<StepView>& steps) {
    std::set<int> xs, ys;
    for (int k = -4; k <= 7; ++k) xs.insert(160 + 50 * k);
    for (int k = 0; k <= 5; ++k) ys.insert(50 * k);
    int arrivals = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const StepView& s = steps[i];
        ASSERT_TRUE(xs.count(s.heliX)) << i << ": " << s.heliX;
        ASSERT_TRUE(ys.count(s.heliY)) << i << ": " << s.heliY;
        ASSERT_GE(s.targetX, 0);
        ASSERT_LT(s.targetX, 490);
        ASSERT_GE(s.targetY, 0);
        ASSERT_LT(s.targetY, 220);
        if (i == 0) continue;
        const StepView& p = steps[i - 1];
        // Each axis moves 50 towards the previous step's target, or stays on it.
        auto towards = [](int from, int target) {
            return from + (target > from ? 50 : target < from ? -50 : 0);
        };
        ASSERT_EQ(s.heliX, towards(p.heliX, p.targetX)) << i;
        ASSERT_EQ(s.heliY, towards(p.heliY, p.targetY)) << i;
        bool arrived = s.heliX == p.targetX && s.heliY == p.targetY;
        arrivals += arrived;
        ASSERT_EQ(s.reseeds, p.reseeds + (arrived ? 1 : 0)) << i;
    }
    EXPECT_EQ(steps.front().reseeds, 1u);
    EXPECT_EQ(steps.back().reseeds, 1u + arrivals);
    // The targets reach over the whole of their ranges.
    auto [minX, maxX] = std::minmax_element(steps.begin(), steps.end(),
                                            [](auto& a, auto& b) { return a.targetX < b.targetX; });
    auto [minY, maxY] = std::minmax_element(steps.begin(), steps.end(),
                                            [](auto& a, auto& b) { return a.targetY < b.targetY; });
    EXPECT_LT(minX->targetX, 10);
    EXPECT_GE(maxX->targetX, 480);
    EXPECT_LT(minY->targetY, 10);
    EXPECT_GE(maxY->targetY, 210);
}

TEST(FlightLoop, PositionsMovesAndReseedsOverManySteps) {
    for (Micros start : {Ms(0), Ms(3600000 * 9.5), Ms(3600000 * 17.25)}) {
        SimOptions o = SpeakerPc();
        o.machine.startTimeOfDay = start;
        CheckSteps(FlyUnattended(o, 400));
    }
}

TEST(FlightLoop, OnlyAStepThatLandsOnItsTargetReseeds) {
    GameSession game(SpeakerPc());
    game.StartPlaying();
    // Arrivals are rare (a few in 100,000 steps), so put the helicopter one hop from its target.
    std::vector<std::uint32_t> reseeds;
    for (int step = 0; step < 6; ++step) {
        ASSERT_TRUE(game.UntilTone(200));
        reseeds.push_back(game.sim.Pc().Rtl().Reseeds());
        if (step == 2) {
            HeliX = static_cast<Integer>(TargetX + 50);
            HeliY = TargetY;
        }
        ASSERT_TRUE(game.UntilTone(190));
    }
    EXPECT_EQ(reseeds, (std::vector<std::uint32_t>{1, 1, 1, 2, 2, 2}));
}

TEST(FlightLoop, AHitInTurnFourMovesFromHomeByTheOldDifferences) {
    GameSession game(SpeakerPc());
    game.StartPlaying();
    ASSERT_TRUE(game.UntilTone(190));  // the first step's second frame, at (160, 100)
    // Targets up and to the left: the old differences say -50 on both axes, from home as well.
    TargetX = 100;
    TargetY = 60;
    CannonX = 160 + 124 - 35;  // the beam through the body's middle
    // Down in the pause before turn 4 (2.5 s on), up during its shot, before turn 5.
    game.sim.Press(keys::Space, game.sim.Now() + Ms(625));
    game.sim.Release(keys::Space, game.sim.Now() + Ms(3500));
    ASSERT_TRUE(game.RunUntil([] { return HelicoptersLeft == 19; }));
    ASSERT_TRUE(game.UntilTone(200));
    EXPECT_EQ(HeliX, -50);
    EXPECT_EQ(HeliY, -50);
    EXPECT_EQ(game.sim.Pc().Rtl().Reseeds(), 1u);
}

TEST(FlightLoop, AHitInTurnFiveOnTargetsAtHomeCountsAsArrival) {
    GameSession game(SpeakerPc());
    game.StartPlaying();
    ASSERT_TRUE(game.UntilTone(190));
    // Turn 4 fires a miss; the space bar, pressed again during it, fires once more in turn 5.
    game.sim.Press(keys::Space, game.sim.Now() + Ms(625));
    game.sim.Release(keys::Space, game.sim.Now() + Ms(3500));
    game.sim.Press(keys::Space, game.sim.Now() + Ms(4000));
    ASSERT_TRUE(game.RunUntil([] { return LasersText == "29"; }));
    // Turn 4 has ended: aim at the old image, still on the screen, and put the targets at home.
    CannonX = 160 + 124 - 35;
    TargetX = 0;
    TargetY = 0;
    ASSERT_TRUE(game.RunUntil([] { return HelicoptersLeft == 19; }));
    game.sim.Release(keys::Space, game.sim.Now() + Ms(10));
    ASSERT_TRUE(game.UntilTone(200));
    EXPECT_EQ(HeliX, 0);
    EXPECT_EQ(HeliY, 0);
    EXPECT_EQ(game.sim.Pc().Rtl().Reseeds(), 2u);
}

TEST(FlightLoop, EachStepIsTwoHundredPauseUnitsWithoutDrawingCost) {
    std::vector<StepView> steps = FlyUnattended(SpeakerPc(NoDrawingCost()), 30);
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].at - steps[i - 1].at, Ms(200 * 25)) << i;
}

TEST(FlightLoop, TargetsAreDrawnAcrossThenDownFromTheGenerator) {
    GameSession game(SpeakerPc());
    game.StartPlaying();
    struct Draw {
        std::uint32_t seed;
        Integer x, y;
    };
    std::vector<Draw> draws;
    ASSERT_TRUE(game.UntilTone(190));
    for (int step = 0; step < 8; ++step) {
        const std::uint32_t seed = game.sim.Pc().Rtl().RandSeed();
        const std::uint32_t reseeds = game.sim.Pc().Rtl().Reseeds();
        ASSERT_TRUE(game.UntilTone(200));
        if (game.sim.Pc().Rtl().Reseeds() == reseeds) draws.push_back({seed, TargetX, TargetY});
        ASSERT_TRUE(game.UntilTone(190));
    }
    ASSERT_GE(draws.size(), 4u);
    Simulation sim(NoDrawingCost());
    StartProgram(sim, [&] {
        for (const Draw& d : draws) {
            Machine::Current().Rtl().SetRandSeed(d.seed);
            const Word x = Random(490);
            EXPECT_EQ(d.x, x);
            EXPECT_EQ(d.y, Random(220));
        }
        Halt(0);
    });
    sim.RunUntil(Ms(1000));
    EXPECT_EQ(sim.ExitCode(), 0);
}

// One hop as seen and heard: the long rotor with a 200 Hz tone of 5 units, the short rotor 95
// units later with one of 190 Hz, each tone switched off.
TEST(FlightLoop, AHopShowsTheLongRotorWith200HzThenTheShortOneWith190Hz) {
    GameSession game(SpeakerPc());
    game.StartPlaying();
    const Micros from = game.sim.Now();
    ASSERT_TRUE(game.UntilTone(200));
    EXPECT_EQ(game.Pixel(160 + 80, 100 + 55), 9);   // a long blade
    EXPECT_EQ(game.Pixel(160 + 168, 100 + 55), 9);  // its tip
    ASSERT_TRUE(game.UntilTone(190));
    EXPECT_EQ(game.Pixel(160 + 80, 100 + 55), 3);   // painted over
    EXPECT_EQ(game.Pixel(160 + 114, 100 + 55), 9);  // a short blade
    ASSERT_TRUE(game.RunUntil(
        [&] { return game.sim.Sounds().back().kind == SoundEvent::Kind::SpeakerOff; }));
    std::vector<std::uint16_t> heard;
    std::vector<Micros> at;
    for (const SoundEvent& e : game.sim.Sounds()) {
        if (e.time < from) continue;
        heard.push_back(e.kind == SoundEvent::Kind::SpeakerTone ? e.divisor : 0);
        at.push_back(e.time);
    }
    EXPECT_EQ(heard, (std::vector<std::uint16_t>{DivisorOf(200), 0, DivisorOf(190), 0}));
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[1] - at[0], Ms(125));
    EXPECT_EQ(at[3] - at[2], Ms(125));
    EXPECT_GE(at[2] - at[1], Ms(95 * 25));
}

TEST(FlightLoop, TheFirstFrameAppearsOnlyAfterTheFirstTurnAtTheStartPosition) {
    GameSession game(SpeakerPc());
    game.StartPlaying();
    EXPECT_EQ(game.Count(14, 0, 0, 639, 453), 0);
    ASSERT_TRUE(game.UntilTone(200));
    EXPECT_EQ(game.Pixel(160 + 124, 100 + 80), 14);
    EXPECT_EQ(game.Pixel(160 + 59, 100 + 72), 6);
}

}  // namespace
