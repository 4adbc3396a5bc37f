// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing takes the time it took on the period PC, so the explosion is seen and heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/GameSession.h"

using namespace testing_support;

namespace {

// Checks in simulated machine time that drawing takes as long as it did on a period PC. Operations
// are timed one by one against a minimum and a maximum, and a whole scene against an upper bound.
// The later tests play real shots: a hit, whose explosion must show its colours and hold its tones
// long enough, and a miss, whose length must fit a window. The speed of the host plays no part,
// since the times are read from the simulated clock.
struct Operation {
    const char* name;
    std::function<void()> draw;
    Micros min, max;
};

TEST(PeriodDrawing, SingleOperationsCostWhatTheyDidOnTheReferencePc) {
    const Operation ops[] = {
        {"ClearViewPort", [] { ClearViewPort(); }, Ms(10), Ms(40)},
        {"full-screen Bar", [] { Bar(0, 0, 639, 479); }, Ms(10), Ms(40)},
        {"helicopter PutImage", [] { PutImage(100, 100, HeliFrameA, NormalPut); }, Ms(5), Ms(25)},
        {"cannon PutImage", [] { PutImage(100, 380, CannonImage, NormalPut); }, Ms(1), Ms(5)},
        {"200-pixel line", [] { Line(0, 10, 199, 10); }, Ms(0.2), Ms(1.5)},
        {"flood fill of a 100x100 box",
         [] {
             SetColor(1);
             Rectangle(300, 100, 401, 201);
             SetSolidFill(12);
             FloodFill(350, 150, 1);
         },
         Ms(10), Ms(60)},
        {"largest star", [] { DrawBlast(4, 320, 200, 6); }, Ms(60), Ms(300)},
        {"status bar", [] { DrawStatusBar(); }, Ms(2), Ms(60)},
    };
    Simulation sim;
    std::vector<Micros> took;
    Micros scene = 0;
    // The body runs as the program on the simulated machine and fills the locals it captured by
    // reference, so they hold results once RunUntil has returned.
    StartProgram(sim, [&] {
        GraphicsUp();
        LasersLeft = 30;
        HelicoptersLeft = 20;
        Micros before = Machine::Current().Now();
        DrawScene();
        scene = Machine::Current().Now() - before;
        for (const Operation& op : ops) {
            // Clearing before the clock is read gives each operation an empty screen and keeps the
            // clear out of its time.
            ClearViewPort();
            Micros start = Machine::Current().Now();
            op.draw();
            took.push_back(Machine::Current().Now() - start);
        }
        Halt(0);
    });
    sim.RunUntil(Ms(600000));
    // Stops here if the program ended early, since the loop below pairs took and ops by index.
    ASSERT_EQ(took.size(), std::size(ops));
    for (std::size_t i = 0; i < took.size(); ++i) {
        EXPECT_GE(took[i], ops[i].min) << ops[i].name;
        EXPECT_LE(took[i], ops[i].max) << ops[i].name;
    }
    EXPECT_LT(scene, Ms(2000));
}

TEST(PeriodDrawing, TheExplosionIsSeenPassByPassAndEverySweepToneIsHeard) {
    GameSession game(SpeakerPc());
    game.StartPlaying();
    CannonX = 250;
    game.FireAtHelicopter();
    Micros fired = game.sim.Now();
    // Mid-sweep the stars are on the screen in the sweep's colours.
    ASSERT_TRUE(game.UntilTone(50));
    // Middle of the helicopter image at its starting place: 160 + 105 = 265 across, 100 + 76 = 176
    // down.
    const Integer cx = 160 + 105, cy = 100 + 76;
    for (auto [dx, dy] : {std::pair{0, 0}, {0, -25}, {-50, 0}, {100, 50}}) {
        std::uint8_t c = game.Pixel(cx + dx, cy + dy);
        EXPECT_GE(c, 5) << dx << "," << dy;
        EXPECT_LE(c, 14) << dx << "," << dy;
    }
    ASSERT_TRUE(game.RunUntil([] { return HeliX == 0 && HeliY == 0; }));

    // The beam's tones, then the sweep's eleven.
    std::vector<HeardTone> tones = SpeakerTones(game.sim.Sounds(), fired);
    auto sweep = std::find_if(tones.begin(), tones.end(),
                              [](const HeardTone& t) { return t.divisor == DivisorOf(60); });
    // At least one tone must come before the sweep, because sweep[-1] is read below as the beam's
    // last row.
    ASSERT_NE(sweep, tones.begin());
    ASSERT_GE(tones.end() - sweep, 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(sweep[i].divisor, DivisorOf(60 - 2 * i)) << i;
        EXPECT_GE(sweep[i].length, Ms(80)) << i;
        EXPECT_LE(sweep[i].length, Ms(400)) << i;
    }
    const HeardTone& lastBeamRow = sweep[-1];
    // Counted from the end of the beam's last tone, so a silence before the first sweep tone is
    // part of the explosion.
    Micros explosion =
        sweep[10].start + sweep[10].length - (lastBeamRow.start + lastBeamRow.length);
    EXPECT_GE(explosion, Ms(1500));
    EXPECT_LE(explosion, Ms(5000));
}

TEST(PeriodDrawing, AMissedShotLastsTheBeamAndItsDrawing) {
    GameSession game;
    game.StartPlaying();
    Micros start = game.sim.Now();
    game.FireOnce();
    ASSERT_TRUE(game.RunUntil([] { return LasersText == "29"; }));
    Micros shot = game.sim.Now() - start;
    EXPECT_GE(shot, Ms(4400));
    EXPECT_LE(shot, Ms(6000));
}

}  // namespace
