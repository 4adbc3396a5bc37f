// SPDX-License-Identifier: GPL-2.0-or-later
// The sprites as drawn and captured, and the status bar.
#include <gtest/gtest.h>

#include <span>

#include "support/GameSession.h"

using namespace testing_support;

namespace {

struct Point {
    const char* what;
    int x, y;
    std::uint8_t colour;
};

// Points of the helicopter images, from the image's upper-left corner.
const Point HeliBoth[] = {
    {"body centre", 124, 80, 14}, {"boom right end", 103, 80, 14},
    {"boom left", 55, 80, 14},    {"cockpit", 132, 76, 11},
    {"fin", 59, 72, 6},           {"fin top", 60, 63, 6},
    {"mast", 124, 60, 1},         {"wheel right", 134, 97, 1},
    {"wheel left", 114, 97, 1},   {"body below cockpit", 135, 88, 14},
    {"margin", 10, 10, 0},        {"margin right", 200, 140, 0},
};
const Point HeliLongRotor[] = {
    {"left blade", 99, 55, 9},
    {"right blade", 149, 55, 9},
    {"left tip", 80, 55, 9},
    {"right tip", 168, 55, 9},
};
const Point HeliShortRotor[] = {
    {"left blade", 114, 55, 9},       {"right blade", 134, 55, 9},
    {"painted band left", 80, 55, 3}, {"painted band right", 165, 55, 3},
    {"band corner", 74, 50, 3},       {"outside band", 73, 55, 0},
};
const Point CannonPoints[] = {
    {"barrel", 35, 5, 12},       {"body", 35, 25, 12},      {"body left", 15, 45, 12},
    {"square", 35, 35, 4},       {"right bar", 43, 57, 15}, {"left bar", 27, 57, 15},
    {"rivet", 20, 30, 15},       {"rivet", 50, 30, 15},     {"left margin", 5, 45, 0},
    {"right margin", 65, 45, 0}, {"corner cut", 11, 21, 0},
};

void ExpectPoints(const std::string& image, Integer x, Integer y, std::span<const Point> points) {
    for (const Point& p : points)
        EXPECT_EQ(GetPixel(x + p.x, y + p.y), p.colour)
            << image << ": " << p.what << " at " << p.x << "," << p.y;
}

TEST(Scene, ImagesHoldTheirPartsWhereverTheyArePut) {
    Simulation sim;
    bool done = false;
    StartProgram(sim, [&] {
        SceneUp();
        EXPECT_EQ(HeliX, 160);
        EXPECT_EQ(HeliY, 100);
        EXPECT_EQ(CannonX, 70);
        ClearViewPort();
        PutImage(20, 30, HeliFrameA, NormalPut);
        ExpectPoints("HeliFrameA", 20, 30, HeliBoth);
        ExpectPoints("HeliFrameA", 20, 30, HeliLongRotor);
        PutImage(250, 200, HeliFrameB, NormalPut);
        ExpectPoints("HeliFrameB", 250, 200, HeliBoth);
        ExpectPoints("HeliFrameB", 250, 200, HeliShortRotor);
        PutImage(500, 10, CannonImage, NormalPut);
        ExpectPoints("CannonImage", 500, 10, CannonPoints);
        // Yellow is the hit colour: the helicopter has it, the cannon not at all.
        int yellow = 0;
        for (int y = 10; y <= 80; ++y)
            for (int x = 500; x <= 570; ++x) yellow += GetPixel(x, y) == 14;
        EXPECT_EQ(yellow, 0);
        // Ten background columns either side of the cannon's drawing.
        for (int y = 10; y <= 80; ++y)
            for (int dx : {0, 9, 61, 70}) EXPECT_EQ(GetPixel(500 + dx, y), 0) << dx << "," << y;
        done = true;
        Halt(0);
    });
    sim.RunUntil(Ms(60000));
    EXPECT_TRUE(done);
    EXPECT_EQ(sim.ExitCode(), 0);
}

TEST(Scene, PlayBeginsWithOnlyTheCannonAndTheStatusBar) {
    GameSession game;
    game.StartPlaying();
    // Before the first turn's end nothing but the cannon stands on the cyan play area.
    for (int y = 0; y <= 453; ++y)
        for (int x = 0; x < 640; ++x) {
            bool cannon = x >= 70 && x <= 140 && y >= 380 && y <= 450;
            if (!cannon) {
                ASSERT_EQ(game.Shown(x, y), 3) << x << "," << y;
            }
        }
    EXPECT_EQ(game.Pixel(70 + 35, 380 + 25), 12);
    EXPECT_EQ(LasersText, "30");
    EXPECT_EQ(HelicoptersText, "20");
}

TEST(StatusBar, BlueBandWithBothCountersInTheirColours) {
    Simulation sim;
    StartProgram(sim, [&] {
        GraphicsUp();
        LasersLeft = 0;
        HelicoptersLeft = 25;
        DrawStatusBar();
        Halt(0);
    });
    sim.RunUntil(Ms(10000));
    const Framebuffer& fb = sim.Pc().Screen();
    int red = 0, yellow = 0, other = 0;
    for (int y = 454; y <= 479; ++y)
        for (int x = 0; x < 640; ++x) {
            std::uint8_t v = fb.Get(x, y);
            if (v == 1) continue;
            if (v == 12 && x < 400)
                ++red;
            else if (v == 14 && x >= 405)
                ++yellow;
            else
                ++other;
        }
    EXPECT_EQ(other, 0);
    EXPECT_GT(red, 50);
    EXPECT_GT(yellow, 50);
    for (int x = 0; x < 640; ++x) EXPECT_EQ(fb.Get(x, 453), 0) << x;  // the band starts at row 454
    EXPECT_EQ(LasersText, "0");
    EXPECT_EQ(HelicoptersText, "25");
}

}  // namespace
