// SPDX-License-Identifier: GPL-2.0-or-later
// The cannon's moves and the port tests of one player turn.
#include <gtest/gtest.h>

#include "support/GameSession.h"

using namespace testing_support;

namespace {

struct Move {
    const char* name;
    Integer start;
    std::vector<PcKey> pressed;  // in this order, all still down at the turn
    Integer expected;
    bool fires;
};

void PrintTo(const Move& c, std::ostream* os) { *os << c.name; }

class CannonMove : public ::testing::TestWithParam<Move> {};

TEST_P(CannonMove, OneTurnMovesByTheLastKeyCodeOnly) {
    const Move& m = GetParam();
    Simulation sim(NoDrawingCost());
    Integer after = -1;
    Integer lasers = -1;
    StartProgram(sim, [&] {
        SceneUp();
        CannonX = m.start;
        Delay(1000);
        PlayerTurn();
        after = CannonX;
        lasers = LasersLeft;
        Halt(0);
    });
    // Off the turn's millisecond, so that no repeat's 0xE0 is the byte the turn reads.
    Micros t = Ms(100.4);
    for (PcKey k : m.pressed) {
        sim.Press(k, t);
        t += Ms(100);
    }
    sim.RunUntil(Ms(20000));
    EXPECT_EQ(after, m.expected);
    EXPECT_EQ(lasers, m.fires ? 29 : 30);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, CannonMove,
    ::testing::Values(
        Move{"LeftFrom70", 70, {keys::Left}, 65, false},
        Move{"LeftStopsAt0", 0, {keys::Left}, 0, false},
        Move{"LeftFrom5To0", 5, {keys::Left}, 0, false},
        Move{"RightFrom570To575", 570, {keys::Right}, 575, false},
        Move{"RightStopsAt575", 575, {keys::Right}, 575, false},
        Move{"KeypadMovesToo", 70, {keys::Keypad6}, 75, false},
        Move{"KeypadLeft", 70, {keys::Keypad4}, 65, false},
        Move{"SpaceAfterArrowFiresWithoutMoving", 70, {keys::Right, keys::Space}, 70, true},
        Move{"ArrowAfterSpaceMovesWithoutFiring", 70, {keys::Space, keys::Right}, 75, false},
        Move{"NoKey", 70, {}, 70, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cannon, HeldArrowMovesFiveATurnAndTheDrawingFollowsOneTurnLate) {
    for (auto [key, step] : {std::pair{keys::Right, 5}, {keys::Left, -5}}) {
        SCOPED_TRACE(step);
        Simulation sim(NoDrawingCost());
        std::vector<Integer> positions;
        std::vector<bool> drawnAtPrevious;
        StartProgram(sim, [&] {
            SceneUp();
            CannonX = 300;
            Delay(1000);
            for (int i = 0; i < 4; ++i) {
                Integer before = CannonX;
                PlayerTurn();
                positions.push_back(CannonX);
                // The barrel's top and the body's bottom edge at column 35 of the image show
                // where the cannon was drawn: rows 380 and 450, nothing below.
                drawnAtPrevious.push_back(
                    GetPixel(before + 35, 385) == 12 && GetPixel(before + 35, 380) == 1 &&
                    GetPixel(before + 35, 449) == 12 && GetPixel(before + 35, 450) == 1 &&
                    GetPixel(before + 35, 451) != 1 && GetPixel(before + 30, 390) == 1 &&
                    GetPixel(before + 40, 390) == 1);
                Delay(50);
            }
            Halt(0);
        });
        sim.Press(key, Ms(500.4));
        sim.RunUntil(Ms(20000));
        EXPECT_EQ(positions,
                  (std::vector<Integer>{
                      static_cast<Integer>(300 + step), static_cast<Integer>(300 + 2 * step),
                      static_cast<Integer>(300 + 3 * step), static_cast<Integer>(300 + 4 * step)}));
        for (bool b : drawnAtPrevious) EXPECT_TRUE(b);
    }
}

TEST(Cannon, AnArrowReadWhileOnlyItsPrefixHasArrivedIsNoArrow) {
    Simulation sim(NoDrawingCost());
    Integer after = -1;
    Byte port = 0;
    StartProgram(sim, [&] {
        SceneUp();
        Delay(1000);
        port = PortIn(0x60);
        PlayerTurn();
        after = CannonX;
        Halt(0);
    });
    // 0xE0 arrives half a millisecond before the turn, the make code half a millisecond after.
    sim.Press(keys::Right, Ms(1000) - Ms(0.5));
    sim.RunUntil(Ms(20000));
    EXPECT_EQ(port, ScanPrefixExtended);
    EXPECT_EQ(after, 70);
}

}  // namespace
