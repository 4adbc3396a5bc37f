// SPDX-License-Identifier: GPL-2.0-or-later
// The game's texts, as its own routines write them, keep to their places and are large enough
// to read: none runs off the screen's edge or into its neighbour.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "support/GameSession.h"

using namespace testing_support;

namespace {

struct TextPlace {
    const char* name;
    void (*routine)();
    std::uint8_t colour;
    int left, top, right, bottom;  // the place the text must keep to, corners included
    int minHeight;                 // rows drawn, so that it reads
};

void PrintTo(const TextPlace& t, std::ostream* os) { *os << t.name; }

class GameText : public ::testing::TestWithParam<TextPlace> {};

TEST_P(GameText, KeepsToItsPlaceAndReads) {
    const TextPlace& t = GetParam();
    Simulation sim(SpeakerPc(NoDrawingCost()));
    StartProgram(sim, [&] {
        GraphicsUp();
        LasersLeft = 30;
        HelicoptersLeft = 20;
        t.routine();
        Halt(0);
    });
    // Looked at while the screen waits for a key or plays its first tone, or once the
    // routine is done.
    sim.RunUntil([&] { return sim.Pc().WaitingForKey() || sim.Pc().PcSpeaker().Divisor() != 0; },
                 Ms(600000));
    const Framebuffer& fb = sim.Pc().Screen();
    int left = 640, top = 480, right = -1, bottom = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (fb.Get(x, y) == t.colour) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "nothing in colour " << int(t.colour);
    EXPECT_GE(left, t.left);
    EXPECT_GE(top, t.top);
    EXPECT_LE(right, t.right);
    EXPECT_LE(bottom, t.bottom);
    EXPECT_GE(bottom - top + 1, t.minHeight);
}

constexpr int BeforeTheEdge = 638;  // a text that touches column 639 was cut by the screen

INSTANTIATE_TEST_SUITE_P(
    Screens, GameText,
    ::testing::Values(TextPlace{"Presents", TitleScreen, 11, 170, 0, BeforeTheEdge, 169, 12},
                      // The title stands well clear of the controls line below it.
                      TextPlace{"Title", TitleScreen, 14, 0, 170, BeforeTheEdge, 399, 40},
                      TextPlace{"Controls", TitleScreen, 12, 80, 400, BeforeTheEdge, 479, 20},
                      TextPlace{"Prize", PrizeGame, 11, 0, 200, BeforeTheEdge, 453, 30},
                      TextPlace{"GameOver", GameOver, 10, 0, 220, BeforeTheEdge, 453, 16},
                      // The two status bar fields share the band's 26 rows, split at column 400.
                      TextPlace{"Lasers", DrawStatusBar, 12, 5, 455, 399, 479, 12},
                      TextPlace{"Helicopters", DrawStatusBar, 14, 405, 455, BeforeTheEdge, 479,
                                12}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
