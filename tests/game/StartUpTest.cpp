// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up, registrations, the title screen and its key wait.
#include <gtest/gtest.h>

#include "pc/graph/LinkedResource.h"
#include "support/GameSession.h"
#include "support/Picture.h"
#include "support/SilentKeys.h"

using namespace testing_support;

namespace {

// The expected screen is drawn on its own by the same drawing calls, then compared whole with the
// program's screen once it stops to wait for a key, so a stray or missing pixel anywhere counts.
TEST(Title, ShowsItsThreeLinesOnBlackAndResetsTheCounters) {
    // Magnification 20 of a stroked font comes out at its largest size, 10.
    const Picture described = Drawn([] {
        SetBkColor(0);
        Write({DefaultFont, 2, 11, 170, 0, "Tessaquin presents"});
        Write({TriplexFont, 8, 14, 0, 170, " THE VORNAKEL "});
        Write({SmallFont, 10, 12, 80, 400, "CONTROLS: <-,->,SPACE"});
    });
    GameSession game;
    game.Start();
    ASSERT_TRUE(game.ToKeyWait());
    EXPECT_EQ(game.sim.ConsoleText(), "");  // all nine registrations went through
    EXPECT_EQ(LasersLeft, 30);
    EXPECT_EQ(HelicoptersLeft, 20);
    EXPECT_TRUE(SameScreen(PictureOf(game.sim), described));
}

TEST(Title, AKeyStartsPlayOnCyan) {
    GameSession game;
    game.StartPlaying();
    EXPECT_EQ(game.sim.Pc().Screen().BackgroundColour(), 3);
    EXPECT_EQ(GraphDriver, VGA);
    EXPECT_EQ(GraphMode, VGAHi);
}

// A '|' is read like other keys, so LastKey takes it, yet the title must go on waiting; the space
// that follows shows the wait can still be ended.
TEST(Title, PipeNeverEndsTheWaitButTheNextKeyDoes) {
    GameSession game;
    game.Start();
    ASSERT_TRUE(game.ToKeyWait());
    Micros t = game.sim.Now();
    // The bar is read about 100 ms after t and the watch below lasts 500 ms, so it is over near t
    // + 600 ms, before the space at t + 1000 ms can change the background.
    game.sim.TapShifted(keys::Backslash, t + Ms(100));
    game.sim.Tap(keys::Space, t + Ms(1000));
    ASSERT_TRUE(game.RunUntil([] { return LastKey == '|'; }));
    EXPECT_FALSE(
        game.RunUntil([&] { return game.sim.Pc().Screen().BackgroundColour() != 0; }, Ms(500)));
    EXPECT_TRUE(game.sim.Pc().WaitingForKey());
    // Colour 14 is that of the title's large middle line, written at row 170, so plenty of such
    // pixels there mean the picture has not been cleared.
    EXPECT_GT(game.Count(14, 0, 170, 639, 399), 100);  // the title still up
    ASSERT_TRUE(game.RunUntil([] { return LastKey == ' '; }));
    ASSERT_TRUE(game.RunUntil([&] { return game.sim.Pc().Screen().BackgroundColour() == 3; }));
}

TEST(Title, KeysTypedWhileItIsDrawnAreThrownAway) {
    GameSession game;
    // Both taps are set before the program starts, for its first milliseconds, so they come before
    // the title waits. If they were kept, the wait would end at once and the background would turn
    // to colour 3 within the 5000 ms watched.
    game.sim.Tap(keys::Space, Ms(1));
    game.sim.Tap(keys::A, Ms(3));
    game.Start();
    ASSERT_TRUE(game.ToKeyWait());
    EXPECT_FALSE(
        game.RunUntil([&] { return game.sim.Pc().Screen().BackgroundColour() == 3; }, Ms(5000)));
}

// An arrow key arrives as two codes, a 0 and then its scan code. The title takes just the 0 as its
// key, and the 0x4D stays in the buffer until the first turn empties it.
TEST(Title, AnArrowStartsPlayAndItsSecondCodeIsFlushedByTheFirstTurn) {
    GameSession game;
    game.Start();
    ASSERT_TRUE(game.ToKeyWait());
    game.sim.Tap(keys::Right, game.sim.Now() + Ms(50));
    // A loaded cannon image marks that play is being set up; LastKey must still be 0 there, which
    // shows that the second code has not been read yet.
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
    // Two taps, so that a key that merely goes unnoticed once is told from one that never ends the
    // wait. The helicopter counter's text serves as the sign that play has begun.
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
// With a second damaged block later in the order, the line still names the first.
struct Refusal {
    const char* name;
    // Points into the driver or font data linked into the test program itself, not to a copy, so
    // damage done there is seen by every later test until it is mended.
    std::uint8_t* block;
    const char* line;
    // Null when just one block is to be damaged.
    std::uint8_t* later = nullptr;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Registration : public ::testing::TestWithParam<Refusal> {};

TEST_P(Registration, RefusedBlockPrintsItsNameAndMessageAndEndsWith1) {
    const Refusal& r = GetParam();
    // Damage one payload byte past the header, and mend it afterwards.
    struct Mend {
        std::uint8_t& byte;
        std::uint8_t original;
        // Runs however the test is left. The menders are declared before the session, so the
        // session is gone before the bytes are put back.
        ~Mend() { byte = original; }
    };
    // Stands in for the second block when there is none, so the damage and the mending below need
    // no special case.
    std::uint8_t spare = 0;
    std::uint8_t& victim = r.block[graph::LinkedHeaderSize + 3];
    std::uint8_t& second = r.later ? r.later[graph::LinkedHeaderSize + 3] : spare;
    // Each mender refers to its byte and copies the value it has now, so this must come before the
    // bytes are changed.
    Mend mend{victim, victim}, mendSecond{second, second};
    // An exclusive or with a value other than 0 changes the byte whatever it held.
    victim ^= 0x5A;
    second ^= 0x5A;

    GameSession game;
    game.Start();
    game.sim.RunUntil(Ms(1000));
    EXPECT_EQ(game.sim.ExitCode(), 1);
    EXPECT_EQ(game.sim.ConsoleText(), r.line);
}

// The console text is compared whole, so in the two cases with a later block a second refusal line
// would fail the test as surely as a wrong name.
INSTANTIATE_TEST_SUITE_P(
    LinkedBlocks, Registration,
    ::testing::Values(
        Refusal{"CGA", LinkedCGA, "CGA: Invalid device driver file ()\n"},
        Refusal{"EGAVGA", LinkedEGAVGA, "EGA/VGA: Invalid device driver file ()\n"},
        Refusal{"PC3270", LinkedPC3270, "PC 3270: Invalid device driver file ()\n"},
        Refusal{"GOTH", LinkedGOTH, "Gothic: Invalid font file ()\n"},
        Refusal{"TRIP", LinkedTRIP, "Triplex: Invalid font file ()\n"},
        Refusal{"CGAThenEGAVGA", LinkedCGA, "CGA: Invalid device driver file ()\n", LinkedEGAVGA},
        Refusal{"GOTHThenSANS", LinkedGOTH, "Gothic: Invalid font file ()\n", LinkedSANS}),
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

// The Halt(0) is there to be missed: had SetColor returned, the exit code would be 0 and the
// console empty, instead of 1 and the guard's line.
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
