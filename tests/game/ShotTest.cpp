// SPDX-License-Identifier: GPL-2.0-or-later
// Laser shots: the beam, a miss, a hit, the last laser and the last helicopter.
#include <gtest/gtest.h>

#include "support/GameSession.h"
#include "support/SilentKeys.h"

using namespace testing_support;

namespace {

bool ShotDone(const char* lasersText) { return LasersText == lasersText; }

// Fires the last laser and runs until GAME OVER has cleared the screen.
void ToGameOver(GameSession& game) {
    game.StartPlaying();
    LasersLeft = 1;
    game.FireOnce();
    ASSERT_TRUE(game.RunUntil([&] { return game.sim.Pc().Screen().BackgroundColour() == 0; }));
}

TEST(Shot, AMissClimbsThirtyFiveRowsWithFallingTonesAndLeavesTheColumnCyan) {
    GameSession game(SpeakerPc());
    game.StartPlaying();
    Micros fired = game.sim.Now();
    game.FireOnce();
    ASSERT_TRUE(game.RunUntil([] { return ShotDone("29"); }));
    EXPECT_EQ(LasersLeft, 29);
    EXPECT_EQ(HelicoptersLeft, 20);
    for (int y = 0; y <= 380; ++y)
        for (int x = CannonX + 33; x <= CannonX + 37; ++x)
            ASSERT_EQ(game.Pixel(x, y), 3) << x << "," << y;

    std::vector<HeardTone> tones = SpeakerTones(game.sim.Sounds(), fired);
    std::erase_if(tones,
                  [](const HeardTone& t) { return t.divisor == DivisorOf(200); });  // the flight's
    ASSERT_EQ(tones.size(), 35u);
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(tones[i].divisor, DivisorOf(1535 - i)) << i;
        EXPECT_EQ(tones[i].length, Ms(125)) << i;
    }
}

TEST(Shot, AHitDownsTheHelicopterRepaintsThePlayAreaAndMovesItHome) {
    GameSession game(SpeakerPc());
    game.StartPlaying();
    CannonX = 250;  // the beam's column 285 crosses the helicopter's body at (160, 100)
    game.FireAtHelicopter();
    ASSERT_TRUE(game.RunUntil([] { return ShotDone("29"); }));
    EXPECT_EQ(HelicoptersLeft, 19);
    EXPECT_EQ(HelicoptersText, "19");
    EXPECT_EQ(HeliX, 0);
    EXPECT_EQ(HeliY, 0);
    EXPECT_EQ(game.Count(3, 0, 0, 639, 453), 640 * 454);
    EXPECT_GT(game.Count(14, 405, 455, 639, 479), 50);  // the counter redrawn
}

TEST(Shot, TheLastLaserEndsInGameOverThenTheTitleAndAFreshWave) {
    GameSession game(SpeakerPc());
    ToGameOver(game);
    Micros over = game.sim.Now();
    ASSERT_TRUE(game.ToKeyWait());
    EXPECT_GT(game.Count(10, 0, 220, 639, 300),
              100);  // " * * * *  GAME OVER  * * * * " in light green
    std::vector<HeardTone> tones = SpeakerTones(game.sim.Sounds(), over);
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].divisor, DivisorOf(100));
    EXPECT_EQ(tones[0].length, Ms(8250));
    EXPECT_EQ(tones[1].divisor, DivisorOf(50));
    EXPECT_EQ(tones[1].length, Ms(7500));

    game.sim.Tap(keys::Enter, game.sim.Now() + Ms(10));
    ASSERT_TRUE(game.RunUntil([] { return LastKey == '\r'; }));
    ASSERT_TRUE(game.ToKeyWait());  // the title's own wait
    EXPECT_EQ(LasersLeft, 30);
    EXPECT_EQ(HelicoptersLeft, 20);
    game.sim.Tap(keys::Enter, game.sim.Now() + Ms(10));
    ASSERT_TRUE(game.RunUntil([] { return LasersText == "30"; }));
    ASSERT_TRUE(game.RunUntil([] { return HelicoptersText == "20"; }));
}

TEST(Shot, AKeyTypedDuringTheGameOverTonesEndsItsWaitAtOnce) {
    GameSession game;
    ToGameOver(game);
    Micros over = game.sim.Now();
    game.sim.Tap(keys::A, over + Ms(1000));
    ASSERT_TRUE(game.ToKeyWait());
    // That wait is the title's: GAME OVER took the key as soon as its tones ended.
    EXPECT_GT(game.Count(14, 0, 170, 639, 399), 100);
    EXPECT_LT(game.sim.Now() - over, Ms(630 * 25 + 3000));
}

class GameOverSilentKey : public ::testing::TestWithParam<SilentKey> {};

TEST_P(GameOverSilentKey, TypedDuringTheTonesLeavesGameOverWaiting) {
    GameSession game;
    ToGameOver(game);
    Micros over = game.sim.Now();
    game.sim.Tap(GetParam().key, over + Ms(1000));
    game.sim.Tap(GetParam().key, over + Ms(16500));  // after the tones, during the wait
    ASSERT_TRUE(game.ToKeyWait());
    EXPECT_FALSE(game.RunUntil([] { return LasersLeft == 30; }, Ms(5000)));  // the title resets it
    EXPECT_GT(game.Count(10, 0, 220, 639, 300), 100);  // still GAME OVER, not the title
    EXPECT_EQ(game.Count(14, 0, 0, 639, 479), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, GameOverSilentKey, ::testing::ValuesIn(SilentKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Shot, TheLastHelicopterLeadsToThePrizeGameAtTheNextTurn) {
    GameSession game(SpeakerPc());
    game.StartPlaying();
    HelicoptersLeft = 1;
    CannonX = 250;
    game.FireAtHelicopter();
    ASSERT_TRUE(game.RunUntil([] { return ShotDone("29"); }));
    EXPECT_EQ(HelicoptersText, "0");
    ASSERT_TRUE(game.RunUntil([&] { return game.sim.Pc().Screen().BackgroundColour() == 1; }));
    Micros prize = game.sim.Now();
    ASSERT_TRUE(game.RunUntil([] { return HelicoptersLeft == 25; }));
    Micros lasted = game.sim.Now() - prize;
    EXPECT_GE(lasted, Ms(65000));
    EXPECT_LT(lasted, Ms(66000));
    EXPECT_EQ(LasersLeft, 30);

    // 52 passes of 50 units; the two of 0 Hz are silent on the speaker.
    std::vector<HeardTone> tones = SpeakerTones(game.sim.Sounds(), prize);
    ASSERT_EQ(tones.size(), 50u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(tones[i].divisor, DivisorOf(1000 - 50 * i)) << i;
    for (int i = 0; i < 30; ++i) EXPECT_EQ(tones[20 + i].divisor, DivisorOf(50 + 50 * i)) << i;
    for (const HeardTone& t : tones) EXPECT_EQ(t.length, Ms(1250));
    EXPECT_EQ(tones[20].start - tones[19].start, Ms(3 * 1250));
    ASSERT_TRUE(game.RunUntil([] { return HelicoptersText == "25"; }));
    EXPECT_EQ(LasersText, "30");
}

TEST(Esc, HeldAtATurnsStartEndsTheProgramWith0) {
    GameSession game;
    game.StartPlaying();
    game.sim.Press(keys::Esc, game.sim.Now() + Ms(10));
    game.sim.RunUntil(game.sim.Now() + Ms(20000));
    EXPECT_EQ(game.sim.ExitCode(), 0);
}

TEST(CtrlBreak, DuringPlayEndsTheProgramAtTheNextTurnsDrainWith255) {
    GameSession game;
    game.StartPlaying();
    Micros t = game.sim.Now();
    game.sim.Press(keys::LeftCtrl, t + Ms(1000));
    game.sim.Tap(keys::Break, t + Ms(1100));
    game.sim.RunUntil(t + Ms(20000));
    EXPECT_EQ(game.sim.ExitCode(), 255);
    EXPECT_EQ(game.sim.ConsoleText(), "^C\n");
}

TEST(Esc, PressedAndReleasedDuringAShotIsNotSeen) {
    GameSession game;
    game.StartPlaying();
    Micros t = game.sim.Now();
    game.FireOnce();
    game.sim.Tap(keys::Esc, t + Ms(1500), Ms(100));
    ASSERT_TRUE(game.RunUntil([] { return ShotDone("29"); }));
    EXPECT_TRUE(game.sim.RunFor(Ms(20000)));
    EXPECT_FALSE(game.sim.Halted());
}

}  // namespace
