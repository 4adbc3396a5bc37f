// SPDX-License-Identifier: GPL-2.0-or-later
// The game's texts in the stroked fonts fit where the game puts them, and are large enough to read.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "FontRecorder.h"
#include "graph/LinkedResource.h"

using font_testing::Recorder;

namespace {

struct GameText {
    const char* name;
    std::uint8_t* font;
    Word size;
    int x, y;
    const char* text;
    int right, bottom;  // the last column and row the text may touch
    int minHeight;      // drawn rows, so that it reads
};

void PrintTo(const GameText& t, std::ostream* os) { *os << '"' << t.text << '"'; }

class GameTexts : public ::testing::TestWithParam<GameText> {};

TEST_P(GameTexts, FitTheirPlaceAndRead) {
    const GameText& t = GetParam();
    const auto view = graph::ReadLinked(t.font, graph::LinkedKind::Font);
    ASSERT_TRUE(view.has_value());
    const auto font = graph::ParseStrokeFont(view->payload);
    ASSERT_NE(font, nullptr);

    EXPECT_LE(t.x + font->TextWidth(t.size, t.text) - 1, t.right);
    EXPECT_LE(t.y + font->TextHeight(t.size) - 1, t.bottom);

    Recorder r;
    font->Draw(t.size, t.x, t.y, t.text, r);
    ASSERT_FALSE(r.box.Empty());
    EXPECT_GE(r.box.left, t.x);
    EXPECT_GE(r.box.top, t.y);
    EXPECT_LE(r.box.right, t.right);
    EXPECT_LE(r.box.bottom, t.bottom);
    EXPECT_GE(r.box.Height(), t.minHeight);
}

constexpr int LastColumn = 639;
constexpr int LastRow = 479;

INSTANTIATE_TEST_SUITE_P(
    Screens, GameTexts,
    ::testing::Values(
        // The title stands well clear of the controls line below it.
        GameText{"Title", LinkedTRIP, 8, 0, 170, " THE VORNAKEL ", LastColumn, 399, 40},
        GameText{"Controls", LinkedLITT, 20, 80, 400, "CONTROLS: <-,->,SPACE", LastColumn, LastRow,
                 20},
        GameText{"Prize", LinkedGOTH, 7, 0, 200, "THE PRIZE GAME !", LastColumn, LastRow, 30},
        GameText{"GameOver", LinkedTRIP, 5, 0, 220, " * * * *  GAME OVER  * * * * ", LastColumn,
                 LastRow, 16},
        // The two status bar fields share the band's 26 rows, split at column 400.
        GameText{"Lasers", LinkedSANS, 2, 5, 455, "LASERS LEFT:30", 399, LastRow, 12},
        GameText{"Helicopters", LinkedSANS, 2, 405, 455, "HELICOPTERS LEFT:20", LastColumn, LastRow,
                 12}),
    [](const auto& info) { return info.param.name; });

}  // namespace
