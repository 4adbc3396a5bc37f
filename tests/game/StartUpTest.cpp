// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up, registrations, the title screen and its key wait.
#include <gtest/gtest.h>

#include "support/GameSession.h"
#include "support/SilentKeys.h"

using namespace testing_support;

namespace {

TEST(Title, ShowsItsThreeLinesOnBlackAndResetsTheCounters) {
    GameSession game;
    game.Start();
    ASSERT_TRUE(game.ToKeyWait());
    EXPECT_EQ(game.sim.ConsoleText(), "");  // all nine registrations went through
    EXPECT_EQ(game.sim.Pc().Screen().BackgroundColour(), 0);
    EXPECT_EQ(LasersLeft, 30);
    EXPECT_EQ(HelicoptersLeft, 20);
    // Each line in its colour, where it was put, and nothing of that colour elsewhere.
    struct Line {
        std::uint8_t colour;
        int x1, y1, x2, y2;
    };
    for (Line l :
         {Line{11, 170, 0, 639, 15}, Line{14, 0, 170, 639, 399}, Line{12, 80, 400, 639, 479}}) {
        int inside = game.Count(l.colour, l.x1, l.y1, l.x2, l.y2);
        EXPECT_GT(inside, 100) << int(l.colour);
        EXPECT_EQ(game.Count(l.colour, 0, 0, 639, 479), inside) << int(l.colour);
    }
    // "Tessaquin presents" in the 8x8 font doubled: 18 cells of 16 pixels from x 170.
    EXPECT_GT(game.Count(11, 170, 0, 170 + 18 * 16 - 1, 15), 100);
    EXPECT_EQ(game.Count(11, 170 + 18 * 16, 0, 639, 479), 0);
}

TEST(Title, AKeyStartsPlayOnCyan) {
    GameSession game;
    game.StartPlaying();
    EXPECT_EQ(game.sim.Pc().Screen().BackgroundColour(), 3);
    EXPECT_EQ(GraphDriver, VGA);
    EXPECT_EQ(GraphMode, VGAHi);
}

TEST(Title, PipeNeverEndsTheWaitButTheNextKeyDoes) {
    GameSession game;
    game.Start();
    ASSERT_TRUE(game.ToKeyWait());
    Micros t = game.sim.Now();
    game.sim.TapShifted(keys::Backslash, t + Ms(100));
    game.sim.Tap(keys::Space, t + Ms(1000));
    ASSERT_TRUE(game.RunUntil([] { return LastKey == '|'; }));
    EXPECT_TRUE(game.sim.Pc().WaitingForKey());
    EXPECT_EQ(game.sim.Pc().Screen().BackgroundColour(), 0);
    ASSERT_TRUE(game.RunUntil([] { return LastKey == ' '; }));
    ASSERT_TRUE(game.RunUntil([&] { return game.sim.Pc().Screen().BackgroundColour() == 3; }));
}

TEST(Title, KeysTypedWhileItIsDrawnAreThrownAway) {
    GameSession game;
    game.sim.Tap(keys::Space, Ms(1));
    game.Start();
    ASSERT_TRUE(game.ToKeyWait());
    EXPECT_FALSE(
        game.RunUntil([&] { return game.sim.Pc().Screen().BackgroundColour() == 3; }, Ms(5000)));
}

TEST(Title, AnArrowStartsPlayAndItsSecondCodeIsFlushedByTheFirstTurn) {
    GameSession game;
    game.Start();
    ASSERT_TRUE(game.ToKeyWait());
    game.sim.Tap(keys::Right, game.sim.Now() + Ms(50));
    ASSERT_TRUE(game.RunUntil([] { return CannonImage != nullptr; }));
    EXPECT_EQ(LastKey, 0);
    // The first turn's drain takes the scan code that followed the 0.
    ASSERT_TRUE(game.RunUntil([] { return LastKey == 0x4D; }, Ms(5000)));
    EXPECT_FALSE(game.sim.Pc().Bios().HasKey());
}

class TitleSilentKey : public ::testing::TestWithParam<SilentKey> {};

TEST_P(TitleSilentKey, LeavesTheTitleUpAndTheNextKeyStartsPlay) {
    GameSession game;
    game.Start();
    ASSERT_TRUE(game.ToKeyWait());
    Micros t = game.sim.Now();
    game.sim.Tap(GetParam().key, t + Ms(100));
    game.sim.Tap(GetParam().key, t + Ms(300));
    EXPECT_FALSE(game.RunUntil([] { return HelicoptersText == "20"; }, Ms(5000)));
    EXPECT_TRUE(game.sim.Pc().WaitingForKey());
    EXPECT_EQ(game.sim.Pc().Screen().BackgroundColour(), 0);
    game.sim.Tap(keys::A, game.sim.Now() + Ms(10));
    EXPECT_TRUE(game.RunUntil([] { return HelicoptersText == "20"; }));
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleSilentKey, ::testing::ValuesIn(SilentKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged linked driver or font is refused, reported by name, and ends the start-up.
struct Refusal {
    const char* name;
    std::uint8_t* block;
    const char* line;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Registration : public ::testing::TestWithParam<Refusal> {};

TEST_P(Registration, RefusedBlockPrintsItsNameAndMessageAndEndsWith1) {
    const Refusal& r = GetParam();
    // Damage one payload byte past the header, and mend it afterwards.
    std::uint8_t& victim = r.block[graph::LinkedHeaderSize + 3];
    struct Mend {
        std::uint8_t& byte;
        std::uint8_t original;
        ~Mend() { byte = original; }
    } mend{victim, victim};
    victim ^= 0x5A;

    GameSession game;
    game.Start();
    game.sim.RunUntil(Ms(1000));
    EXPECT_EQ(game.sim.ExitCode(), 1);
    EXPECT_EQ(game.sim.ConsoleText(), r.line);
}

INSTANTIATE_TEST_SUITE_P(
    LinkedBlocks, Registration,
    ::testing::Values(Refusal{"CGA", LinkedCGA, "CGA: Invalid device driver file ()\n"},
                      Refusal{"EGAVGA", LinkedEGAVGA, "EGA/VGA: Invalid device driver file ()\n"},
                      Refusal{"PC3270", LinkedPC3270, "PC 3270: Invalid device driver file ()\n"},
                      Refusal{"GOTH", LinkedGOTH, "Gothic: Invalid font file ()\n"},
                      Refusal{"TRIP", LinkedTRIP, "Triplex: Invalid font file ()\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, WithNoDisplayTheFirstDrawingEndsWithTheGuardLine) {
    SimOptions o;
    o.display = false;
    GameSession game(o);
    game.Start();
    game.sim.RunUntil(Ms(1000));
    EXPECT_EQ(game.sim.ExitCode(), 1);
    EXPECT_EQ(game.sim.ConsoleText(), "BGI Error: Graphics not initialized (use InitGraph)\n");
    EXPECT_FALSE(game.sim.HostErrors().empty());
}

TEST(StartUp, DrawingBeforeInitGraphHitsTheGuard) {
    Simulation sim;
    StartProgram(sim, [] {
        SetColor(4);
        Halt(0);
    });
    sim.RunUntil(Ms(10));
    EXPECT_EQ(sim.ExitCode(), 1);
    EXPECT_EQ(sim.ConsoleText(), "BGI Error: Graphics not initialized (use InitGraph)\n");
}

}  // namespace
