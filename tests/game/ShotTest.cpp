// SPDX-License-Identifier: GPL-2.0-or-later
// Laser shots: the beam, a miss, a hit, the last laser and the last helicopter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "support/GameSession.h"
#include "support/Picture.h"
#include "support/SilentKeys.h"

using namespace testing_support;

namespace {

bool ShotDone(const char* lasersText) { return LasersText == lasersText; }

// A sound event as heard: a speaker tone of `hz`, or the speaker off (hz 0).
struct Heard {
    Word hz;
};

std::vector<std::uint16_t> Divisors(const std::vector<Heard>& heard) {
    std::vector<std::uint16_t> d;
    for (const Heard& h : heard) d.push_back(h.hz ? DivisorOf(h.hz) : 0);
    return d;
}

// Speaker events from `from` on, as divisors (0 for off), and their times.
std::vector<std::uint16_t> EventsSince(const Simulation& sim, Micros from,
                                       std::vector<Micros>* times = nullptr) {
    std::vector<std::uint16_t> d;
    for (const SoundEvent& e : sim.Sounds()) {
        if (e.time < from || e.kind == SoundEvent::Kind::OplWrite) continue;
        d.push_back(e.kind == SoundEvent::Kind::SpeakerTone ? e.divisor : 0);
        if (times) times->push_back(e.time);
    }
    return d;
}

// The beam's tones (above 1000 Hz) heard from `from` on.
int BeamTonesSince(const Simulation& sim, Micros from) {
    int n = 0;
    for (const SoundEvent& e : sim.Sounds())
        n += e.time >= from && e.kind == SoundEvent::Kind::SpeakerTone &&
             e.divisor < DivisorOf(1000);
    return n;
}

// Fires the last laser and runs until GAME OVER has cleared the screen.
void ToGameOver(GameSession& game) {
    game.StartPlaying();
    LasersLeft = 1;
    game.FireOnce();
    ASSERT_TRUE(game.RunUntil([&] { return game.sim.Pc().Screen().BackgroundColour() == 0; }));
}

TEST(Shot, AMissClimbsThirtyFiveRowsWithFallingTonesAndLeavesTheColumnCyan) {
    const Picture bar = Drawn([] {
        SetBkColor(3);
        StatusBarPicture("29", "20");
    });
    GameSession game(SpeakerPc());
    game.StartPlaying();
    Micros fired = game.sim.Now();
    game.FireOnce();
    // As each row's tone starts, the column shows that row's dash with the rest of the one before
    // below it, then colour 3 down to the cannon's top row; the columns beside it are untouched.
    ASSERT_TRUE(game.RunUntil([&] { return BeamTonesSince(game.sim, fired) == 1; }));
    fired = game.sim.Sounds().back().time;
    const int c = CannonX;
    for (int r = 34; r >= 1; --r) {
        ASSERT_TRUE(game.RunUntil([&] { return BeamTonesSince(game.sim, fired) == 36 - r; }));
        for (int y = 0; y <= 380; ++y)
            for (int x = c + 32; x <= c + 38; ++x) {
                const bool beam = x >= c + 33 && x <= c + 37;
                const std::uint8_t v = game.Pixel(x, y);
                if (!beam || y < 10 * r) {
                    if (y < 380) {
                        ASSERT_NE(v, 4) << "row " << r << " at " << x << "," << y;
                    }
                } else {
                    ASSERT_EQ(v, y < 10 * r + 30 ? 4 : 3) << "row " << r << " at " << x << "," << y;
                }
            }
    }
    ASSERT_TRUE(game.RunUntil([] { return ShotDone("29"); }));
    EXPECT_EQ(LasersLeft, 29);
    EXPECT_EQ(HelicoptersLeft, 20);
    for (int y = 0; y <= 380; ++y)
        for (int x = c + 33; x <= c + 37; ++x) ASSERT_EQ(game.Pixel(x, y), 3) << x << "," << y;
    game.sim.RunFor(Ms(50));  // the counter's text written
    EXPECT_TRUE(SameIn(PictureOf(game.sim), bar, 0, 454, 639, 479));

    // 35 tones of 125 ms, 1535 Hz falling to 1501 Hz, each switched off before the next.
    std::vector<Micros> times;
    std::vector<std::uint16_t> heard = EventsSince(game.sim, fired, &times);
    std::vector<Heard> shot;
    for (int i = 0; i < 35; ++i) {
        shot.push_back({static_cast<Word>(1535 - i)});
        shot.push_back({0});
    }
    ASSERT_GE(heard.size(), shot.size());
    heard.resize(shot.size());
    EXPECT_EQ(heard, Divisors(shot));
    for (int i = 0; i < 35; ++i) EXPECT_EQ(times[2 * i + 1] - times[2 * i], Ms(125)) << i;
}

TEST(Shot, AHitDownsTheHelicopterRepaintsThePlayAreaAndMovesItHome) {
    const Picture after = Drawn([] {
        SetBkColor(3);
        SetFillStyle(SolidFill, 3);
        Bar(0, 0, 639, 453);
        StatusBarPicture("29", "19");
    });
    GameSession game(SpeakerPc());
    game.StartPlaying();
    CannonX = 250;  // the beam's column 285 crosses the helicopter's body at (160, 100)
    game.FireAtHelicopter();
    const Micros fired = game.sim.Now() + Ms(125) + 1;  // after the rotor's tone
    ASSERT_TRUE(game.RunUntil([] { return ShotDone("29"); }));
    game.sim.RunFor(Ms(50));  // the counter's text written; the next frame is a pause away
    EXPECT_EQ(HelicoptersLeft, 19);
    EXPECT_EQ(HelicoptersText, "19");
    EXPECT_EQ(HeliX, 0);
    EXPECT_EQ(HeliY, 0);
    EXPECT_TRUE(SameScreen(PictureOf(game.sim), after));

    // The beam's rows down to the body's first tested row, 189, then the eleven passes of the
    // explosion from 60 Hz down to 40 Hz, each tone switched off, and nothing more of the beam.
    std::vector<Heard> shot;
    for (int r = 35; r >= 19; --r) shot.insert(shot.end(), {{static_cast<Word>(1500 + r)}, {0}});
    for (int step = 30; step >= 20; --step)
        shot.insert(shot.end(), {{static_cast<Word>(2 * step)}, {0}});
    EXPECT_EQ(EventsSince(game.sim, fired), Divisors(shot));
}

// The explosion's star of size s around (x, y): the outline's corners in their order, from the
// inner corner left of the centre round, as the star is described.
struct Corner {
    double x, y;
};
std::vector<Corner> Star(double x, double y, double s) {
    const int k[16][2] = {{-2, -1}, {-1, -1}, {-1, -2}, {0, -1}, {1, -2}, {1, -1},
                          {2, -1},  {1, 0},   {2, 1},   {1, 1},  {1, 2},  {0, 1},
                          {-1, 2},  {-1, 1},  {-2, 1},  {-1, 0}};
    std::vector<Corner> star;
    for (const auto& c : k) star.push_back({x + c[0] * s, y + c[1] * s});
    return star;
}

// How deep (x, y) lies inside the outline: its distance from the nearest edge, negative outside.
double Depth(const std::vector<Corner>& outline, double x, double y) {
    bool inside = false;
    double nearest = 1e9;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const Corner a = outline[j], b = outline[i];
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t =
            std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
    }
    return inside ? nearest : -nearest;
}

// The colours of the three nested stars of sizes 6, 4 and 2 around (x, y), each taken from the
// pixels that lie clearly inside it and outside the next: the outline's own pixels are the
// library's. A region of two colours reads as -1.
std::array<int, 3> StarColours(GameSession& game, int x, int y) {
    const std::vector<Corner> stars[3] = {Star(x, y, 60), Star(x, y, 40), Star(x, y, 20)};
    std::array<int, 3> colour = {0, 0, 0};
    for (int py = y - 121; py <= y + 121; ++py)
        for (int px = x - 121; px <= x + 121; ++px) {
            double depth[3];
            bool edge = false;
            for (int i = 0; i < 3; ++i) {
                depth[i] = Depth(stars[i], px, py);
                edge = edge || std::fabs(depth[i]) < 0.75;
            }
            if (edge || depth[0] < 0) continue;
            const int i = depth[2] > 0 ? 2 : depth[1] > 0 ? 1 : 0;
            const int v = game.Pixel(px, py);
            colour[i] = colour[i] == 0 || colour[i] == v ? v : -1;
        }
    return colour;
}

// The colours of the three stars' outlines, from the pixels that lie on them; -1 for an outline
// of two colours. A random star's fill may stop at an older outline of its colour, its outline
// may not.
std::array<int, 3> OutlineColours(GameSession& game, int x, int y) {
    const std::vector<Corner> stars[3] = {Star(x, y, 60), Star(x, y, 40), Star(x, y, 20)};
    std::array<int, 3> colour = {0, 0, 0};
    for (int py = y - 121; py <= y + 121; ++py)
        for (int px = x - 121; px <= x + 121; ++px)
            for (int i = 0; i < 3; ++i) {
                if (std::fabs(Depth(stars[i], px, py)) > 0.01) continue;
                const int v = game.Pixel(px, py);
                colour[i] = colour[i] == 0 || colour[i] == v ? v : -1;
            }
    return colour;
}

// Pixels of the colour just outside the star of size s: none, for a star where it is described.
int JustOutside(GameSession& game, int x, int y, int s, std::uint8_t colour) {
    const std::vector<Corner> star = Star(x, y, s);
    int n = 0;
    for (int py = y - 2 * s - 4; py <= y + 2 * s + 4; ++py)
        for (int px = x - 2 * s - 4; px <= x + 2 * s + 4; ++px) {
            const double d = Depth(star, px, py);
            n += d < -0.75 && d > -4 && game.Pixel(px, py) == colour;
        }
    return n;
}

// The colour of the pixels on the outline of a star of size s, or -1 if they differ.
int OnOutline(GameSession& game, int x, int y, int s) {
    const std::vector<Corner> star = Star(x, y, s);
    int colour = 0;
    for (int py = y - 2 * s; py <= y + 2 * s; ++py)
        for (int px = x - 2 * s; px <= x + 2 * s; ++px)
            if (std::fabs(Depth(star, px, py)) < 0.01) {
                const int v = game.Pixel(px, py);
                colour = colour == 0 || colour == v ? v : -1;
            }
    return colour;
}

bool LastToneIs(const Simulation& sim, Word hz) {
    for (auto e = sim.Sounds().rbegin(); e != sim.Sounds().rend(); ++e)
        if (e->kind == SoundEvent::Kind::SpeakerTone) return e->divisor == DivisorOf(hz);
    return false;
}

TEST(Explosion, ThreeStarsThenElevenPassesOfRandomColoursOverTheHelicopter) {
    GameSession game(SpeakerPc());
    game.StartPlaying();
    CannonX = 250;
    game.FireAtHelicopter();
    // The helicopter at (160, 100): the stars' centre is (265, 176).
    ASSERT_TRUE(game.RunUntil([&] { return LastToneIs(game.sim, 60); }));
    EXPECT_EQ((StarColours(game, 265, 176)), (std::array<int, 3>{4, 12, 14}));
    EXPECT_EQ(JustOutside(game, 265, 176, 60, 4), 0);  // the helicopter has no red
    EXPECT_EQ(HelicoptersLeft, 19);
    for (int step = 29; step >= 20; --step) {
        SCOPED_TRACE("the pass before the tone of step " + std::to_string(step));
        ASSERT_TRUE(game.RunUntil([&] { return LastToneIs(game.sim, 2 * step); }));
        const std::array<int, 3> c = OutlineColours(game, 265, 176);
        for (int colour : c) {
            EXPECT_GE(colour, 5);
            EXPECT_LE(colour, 14);
        }
        // Between the inner and the middle star lies the middle one's colour, not the inner's.
        if (c[1] != c[2]) {
            EXPECT_NE(OnOutline(game, 265, 176, 30), c[2]);
        }
    }
}

// The test pixel is the one just above the dash's tip in the cannon's middle column: a single
// yellow pixel is a hit there, and nowhere beside it.
struct Dot {
    const char* name;
    int dx, y;
    bool hit;
};
void PrintTo(const Dot& d, std::ostream* os) { *os << d.name; }
class YellowDot : public ::testing::TestWithParam<Dot> {};

TEST_P(YellowDot, HitsOnlyWhereTheBeamTests) {
    GameSession game;
    game.StartPlaying();
    CannonX = 500;  // far from the helicopter
    game.sim.Pc().Screen().Set(CannonX + GetParam().dx, GetParam().y, 14);
    game.FireOnce();
    ASSERT_TRUE(game.RunUntil([] { return ShotDone("29"); }));
    EXPECT_EQ(HelicoptersLeft, GetParam().hit ? 19 : 20);
}

INSTANTIATE_TEST_SUITE_P(Beam, YellowDot,
                         ::testing::Values(Dot{"FirstTestedRow", 35, 349, true},
                                           Dot{"MiddleRow", 35, 199, true},
                                           Dot{"LastTestedRow", 35, 9, true},
                                           Dot{"OneColumnLeft", 34, 199, false},
                                           Dot{"OneColumnRight", 36, 199, false},
                                           Dot{"RowAboveTheTested", 35, 198, false},
                                           Dot{"RowBelowTheTested", 35, 200, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Shot, TheLastLaserEndsInGameOverThenTheTitleAndAFreshWave) {
    GameSession game(SpeakerPc());
    ToGameOver(game);
    Micros over = game.sim.Now();
    ASSERT_TRUE(game.ToKeyWait());
    EXPECT_TRUE(SameScreen(PictureOf(game.sim), Drawn([] {
                               SetBkColor(0);
                               Write({TriplexFont, 5, 10, 0, 220, " * * * *  GAME OVER  * * * * "});
                           })));
    std::vector<Micros> times;
    EXPECT_EQ(EventsSince(game.sim, over, &times), Divisors({{100}, {0}, {50}, {0}}));
    ASSERT_EQ(times.size(), 4u);
    EXPECT_EQ(times[1] - times[0], Ms(8250));
    EXPECT_EQ(times[3] - times[2], Ms(7500));

    game.sim.Tap(keys::Enter, game.sim.Now() + Ms(10));
    ASSERT_TRUE(game.RunUntil([] { return LastKey == '\r'; }));
    ASSERT_TRUE(game.ToKeyWait());  // the title's own wait
    EXPECT_EQ(LasersLeft, 30);
    EXPECT_EQ(HelicoptersLeft, 20);
    game.sim.Tap(keys::Enter, game.sim.Now() + Ms(10));
    ASSERT_TRUE(game.RunUntil([&] { return game.Count(14, 405, 455, 639, 479) > 0; }));
    const Picture play = Drawn([] {
        SetBkColor(3);
        StatusBarPicture("30", "20");
    });
    EXPECT_TRUE(SameIn(PictureOf(game.sim), play, 0, 0, 639, 453));  // empty, on cyan
    game.sim.RunFor(Ms(50));
    EXPECT_TRUE(SameIn(PictureOf(game.sim), play, 0, 454, 639, 479));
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
    ASSERT_TRUE(game.UntilTone(1000));
    EXPECT_TRUE(SameScreen(PictureOf(game.sim), Drawn([] {
                               SetBkColor(1);
                               Write({GothicFont, 7, 11, 0, 200, "THE PRIZE GAME !"});
                           })));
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
    game.sim.RunFor(Ms(50));
    // The turn goes on at once: an empty play area on cyan over the new wave's counters.
    EXPECT_TRUE(SameScreen(PictureOf(game.sim), Drawn([] {
                               SetBkColor(3);
                               StatusBarPicture("30", "25");
                           })));
}

TEST(Turn, TakesEveryKeyTypedSinceTheLastTurn) {
    GameSession game(SpeakerPc());
    game.StartPlaying();
    ASSERT_TRUE(game.UntilTone(200));
    const Micros t = game.sim.Now() + Ms(500);  // during the pause after turn 2
    game.sim.Tap(keys::A, t, Ms(20));
    game.sim.Tap(keys::L, t + Ms(100), Ms(20));
    game.sim.Tap(keys::M, t + Ms(200), Ms(20));
    ASSERT_TRUE(game.RunUntil([] { return LastKey == 'a' || LastKey == 'l' || LastKey == 'm'; }));
    EXPECT_EQ(LastKey, 'm');
    EXPECT_FALSE(game.sim.Pc().Bios().HasKey());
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

// The turn empties the keyboard buffer before it looks for Esc: a Ctrl-Break waiting there ends
// the program first, also with Esc held.
TEST(CtrlBreak, WaitingWhileEscIsHeldStillEndsWith255) {
    GameSession game;
    game.StartPlaying();
    Micros t = game.sim.Now();
    game.sim.Press(keys::LeftCtrl, t + Ms(1000));
    game.sim.Tap(keys::Break, t + Ms(1100));
    game.sim.Release(keys::LeftCtrl, t + Ms(1200));
    game.sim.Press(keys::Esc, t + Ms(1300));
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
