// SPDX-License-Identifier: GPL-2.0-or-later
// The sprites as drawn and captured, and the status bar.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "support/GameSession.h"
#include "support/Picture.h"

using namespace testing_support;

namespace {

// Checks the captured helicopter and cannon images pixel by pixel, then the screen at the start of
// play and the status bar. The tables hold expected colours in image coordinates, and the Expect
// helpers add the place where an image was put, so one table serves wherever the image stands.
// Single points fix exact edges, runs fix whole rows and columns, and boxes catch a fill that has
// leaked out of its part. The image checks read the screen back with GetPixel, so they have to run
// inside the simulated program.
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
// Where each part's outline ends, pixel by pixel: the last blue pixel and the one beyond it.
const Point HeliEdges[] = {
    {"body bottom", 124, 95, 1},
    {"below the body", 124, 96, 0},
    {"body right", 144, 80, 1},
    {"right of the body", 145, 80, 0},
    {"body top", 130, 66, 1},
    {"above the body", 130, 64, 0},
    {"boom left end", 53, 80, 1},
    {"left of the boom", 52, 80, 0},
    {"boom top at the body", 103, 77, 1},
    {"above the boom", 103, 76, 0},
    {"boom bottom at the body", 103, 84, 1},
    {"below the boom", 103, 85, 0},
    {"fin left", 54, 70, 1},
    {"left of the fin", 53, 70, 0},
    {"fin top", 60, 61, 1},
    {"above the fin", 60, 60, 0},
    {"fin slant top", 64, 61, 1},
    {"right of the fin's top", 65, 61, 0},
    {"mast top", 124, 55, 1},
    {"mast", 124, 62, 1},
    {"mast below the blades", 124, 57, 1},
    {"cockpit floor", 137, 80, 1},
    {"cockpit back", 131, 72, 1},
    {"cockpit corner", 132, 79, 11},
    {"body left of the cockpit", 130, 79, 14},
    {"right wheel bottom", 134, 100, 1},
    {"below the right wheel", 134, 101, 0},
    {"right wheel right", 137, 97, 1},
    {"right of the right wheel", 138, 97, 0},
    {"left wheel bottom", 114, 100, 1},
    {"below the left wheel", 114, 101, 0},
    {"left wheel left", 111, 97, 1},
    {"left of the left wheel", 110, 97, 0},
};
// The long rotor reaches 50 pixels either side of the mast's column: 124 - 50 = 74 and 124 + 50 =
// 174.
const Point HeliLongRotorEdges[] = {
    {"left tip", 74, 55, 1},      {"beyond the left tip", 73, 55, 0},
    {"right tip", 174, 55, 1},    {"beyond the right tip", 175, 55, 0},
    {"blade top", 99, 52, 1},     {"above the blade", 99, 51, 0},
    {"blade bottom", 149, 58, 1}, {"below the blade", 149, 59, 0},
};
// The short rotor reaches 20 pixels either side of column 124. Just beyond its outline the colour
// is 3, not 0, because a painted band surrounds the blades in this frame.
const Point HeliShortRotorEdges[] = {
    {"left tip", 104, 55, 1},     {"beyond the left tip", 103, 55, 3},
    {"right tip", 144, 55, 1},    {"beyond the right tip", 145, 55, 3},
    {"blade top", 114, 52, 1},    {"above the blade", 114, 51, 3},
    {"blade bottom", 134, 58, 1}, {"below the blade", 134, 59, 3},
};
const Point HeliLongRotor[] = {
    {"left blade", 99, 55, 9},
    {"right blade", 149, 55, 9},
    {"left tip", 80, 55, 9},
    {"right tip", 168, 55, 9},
};
// Columns 80 and 165 lie inside the long rotor's blades but in the band here, so these points also
// tell the two frames apart.
const Point HeliShortRotor[] = {
    {"left blade", 114, 55, 9},       {"right blade", 134, 55, 9},
    {"painted band left", 80, 55, 3}, {"painted band right", 165, 55, 3},
    {"band corner", 74, 50, 3},       {"outside band", 73, 55, 0},
};
// The corner cut at 11,21 is about 1.4 pixels from the circle centre at 10,20, well inside the
// radius of 10, so it is background.
const Point CannonPoints[] = {
    {"barrel", 35, 5, 12},       {"body", 35, 25, 12},      {"body left", 15, 45, 12},
    {"square", 35, 35, 4},       {"right bar", 43, 57, 15}, {"left bar", 27, 57, 15},
    {"rivet", 20, 30, 15},       {"rivet", 50, 30, 15},     {"left margin", 5, 45, 0},
    {"right margin", 65, 45, 0}, {"corner cut", 11, 21, 0},
};

// Rows and columns across the cannon image: runs of one colour, from the image's left (or top)
// edge to its right (or bottom) edge, as the cannon's layout gives them.
struct Run {
    int length;
    std::uint8_t colour;
};
// One straight line across the image. Its run lengths must add up to 71, the image's width and
// height; the barrel row gives 30 + 1 + 9 + 1 + 30.
struct Profile {
    const char* what;
    bool row;  // a row at `at`, else a column
    int at;
    std::vector<Run> runs;
};
const Profile CannonProfiles[] = {
    {"row through the barrel", true, 10, {{30, 0}, {1, 1}, {9, 12}, {1, 1}, {30, 0}}},
    {"row through the body", true, 45, {{10, 0}, {1, 1}, {49, 12}, {1, 1}, {10, 0}}},
    {"row through the square",
     true,
     35,
     {{10, 0}, {1, 1}, {19, 12}, {1, 1}, {9, 4}, {1, 1}, {19, 12}, {1, 1}, {10, 0}}},
    {"row through the bars",
     true,
     57,
     {{10, 0},
      {1, 1},
      {14, 12},
      {1, 1},
      {4, 15},
      {1, 1},
      {9, 12},
      {1, 1},
      {4, 15},
      {1, 1},
      {14, 12},
      {1, 1},
      {10, 0}}},
    {"the beam's column",
     false,
     35,
     {{1, 1}, {19, 12}, {1, 1}, {9, 12}, {1, 1}, {9, 4}, {1, 1}, {29, 12}, {1, 1}}},
    {"column through the left bar",
     false,
     27,
     {{20, 0}, {1, 1}, {29, 12}, {1, 1}, {14, 15}, {1, 1}, {4, 12}, {1, 1}}},
};

// Walks the runs in order while i keeps the position along the line from one run to the next. For
// the left bar's column, at 27 with the image put at 500,10, it reads x = 527 and y = 10 + i.
void ExpectProfile(Integer x, Integer y, const Profile& p) {
    int i = 0;
    for (const Run& run : p.runs)
        for (int n = 0; n < run.length; ++n, ++i) {
            const Integer px = p.row ? x + i : x + p.at, py = p.row ? y + p.at : y + i;
            EXPECT_EQ(GetPixel(px, py), run.colour) << p.what << " at " << i;
        }
    // Catches a table whose runs do not cover the line exactly, which would leave pixels unchecked
    // or read past the image.
    EXPECT_EQ(i, 71) << p.what;
}

// The body's corners are cut by quarter circles of radius 10 centred on the square's corners:
// clearly inside a circle is background, clearly outside it (within the square) is cannon.
void ExpectCutCorners(Integer x, Integer y) {
    // Circle centres in image coordinates, which are the corners of the square from 10,20 to
    // 60,70.
    const int corners[4][2] = {{10, 20}, {60, 20}, {10, 70}, {60, 70}};
    for (const auto& c : corners)
        for (int dy = -10; dy <= 10; ++dy)
            for (int dx = -10; dx <= 10; ++dx) {
                const int ix = c[0] + dx, iy = c[1] + dy;
                // Three quarters of each circle lie outside the square and are no part of the cut.
                if (ix < 10 || ix > 60 || iy < 20 || iy > 70) continue;
                const double r = std::hypot(dx, dy);
                const std::uint8_t v = GetPixel(x + ix, y + iy);
                const bool edge = ix == 10 || ix == 60 || iy == 20 || iy == 70;
                // Leaves out each rivet's centre and its eight neighbours, the farthest of them
                // 1.41 pixels away.
                const bool rivet =
                    std::hypot(ix - 20, iy - 30) < 1.5 || std::hypot(ix - 50, iy - 30) < 1.5;
                // Distances from 9.4 to 10.6 are left unchecked, because the arc's own outline
                // falls there and its exact pixels depend on rounding.
                if (r < 9.4) {
                    EXPECT_EQ(v, 0) << "corner cut at " << ix << "," << iy;
                }
                // The limit of 14 drops just the far corner of the scan, where dx and dy are both
                // 10 in size and r is 14.14. The square's outline is skipped because it has its
                // own colour, not the fill's.
                if (r > 10.6 && r < 14 && !edge && !rivet) {
                    EXPECT_EQ(v, 12) << "body at " << ix << "," << iy;
                }
            }
}

// Each fill colour only inside the parts of the layout that carry it, and present there; boxes
// in image coordinates, corners included.
struct Box {
    // Both corners belong to the box, so 20,30,20,30 holds exactly one pixel.
    int x1, y1, x2, y2;
    bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};
// A pixel of this colour may lie in any one of the boxes. Boxes of different colours may overlap,
// since the check asks where a colour is found and not what fills a box.
struct Area {
    std::uint8_t colour;
    std::vector<Box> boxes;
};

// Scans the whole image once for each colour in the table. Colours that have no entry, such as the
// background, are not checked here.
void ExpectColoursWithin(const std::string& image, Integer x, Integer y, int width, int height,
                         const std::vector<Area>& areas) {
    for (const Area& a : areas) {
        int seen = 0, leaked = 0;
        for (int iy = 0; iy < height; ++iy)
            for (int ix = 0; ix < width; ++ix) {
                if (GetPixel(x + ix, y + iy) != a.colour) continue;
                ++seen;
                bool inside = false;
                for (const Box& b : a.boxes) inside = inside || b.Holds(ix, iy);
                // The count rises for each stray pixel but only the first is reported, so a flood
                // that escaped gives one failure per colour and not thousands.
                if (!inside && leaked++ == 0)
                    ADD_FAILURE() << image << ": colour " << int(a.colour) << " leaked to " << ix
                                  << "," << iy;
            }
        // Without this a colour that was never drawn would pass, having no pixel outside its
        // boxes.
        EXPECT_GT(seen, 0) << image << ": no colour " << int(a.colour);
    }
}

// The cockpit's box lies inside the body's, so yellow in the cockpit would pass the box check; the
// point tables fix the border between them.
const Box Body{104, 65, 144, 95}, Cockpit{132, 66, 143, 79}, Boom{53, 77, 103, 84},
    Fin{54, 61, 69, 78}, Outlines{53, 52, 174, 100};
const std::vector<Area> HeliAreasA = {
    {14, {Body, Boom}}, {11, {Cockpit}}, {6, {Fin}}, {1, {Outlines}}, {9, {{74, 52, 174, 58}}}};
// The bands stop at columns 123 and 125, which leaves column 124 to the mast.
const std::vector<Area> HeliAreasB = {
    {14, {Body, Boom}}, {11, {Cockpit}},           {6, {Fin}},
    {1, {Outlines}},    {9, {{104, 52, 144, 58}}}, {3, {{74, 50, 123, 60}, {125, 50, 174, 60}}}};
// The two rivets are boxes of a single pixel, so white beside a rivet's centre counts as a leak.
const std::vector<Area> CannonAreas = {
    {12, {{30, 0, 40, 20}, {10, 20, 60, 70}}},
    {4, {{30, 30, 40, 40}}},
    {15, {{25, 50, 45, 65}, {20, 30, 20, 30}, {50, 30, 50, 30}}},
    {1, {{10, 0, 60, 70}}},
};

void ExpectPoints(const std::string& image, Integer x, Integer y, std::span<const Point> points) {
    for (const Point& p : points)
        EXPECT_EQ(GetPixel(x + p.x, y + p.y), p.colour)
            << image << ": " << p.what << " at " << p.x << "," << p.y;
}

TEST(Scene, ImagesHoldTheirPartsWhereverTheyArePut) {
    Simulation sim(NoDrawingCost());
    // The checks run inside the program, so a program that halted early would skip them without
    // failing. This flag shows that the end was reached.
    bool done = false;
    StartProgram(sim, [&] {
        SceneUp();
        EXPECT_EQ(HeliX, 160);
        EXPECT_EQ(HeliY, 100);
        EXPECT_EQ(CannonX, 70);
        // The areas read back below do not overlap: the first frame takes columns 20 to 229, the
        // second 250 to 459 and the cannon 500 to 570.
        ClearViewPort();
        PutImage(20, 30, HeliFrameA, NormalPut);
        ExpectPoints("HeliFrameA", 20, 30, HeliBoth);
        ExpectPoints("HeliFrameA", 20, 30, HeliLongRotor);
        ExpectPoints("HeliFrameA", 20, 30, HeliEdges);
        ExpectPoints("HeliFrameA", 20, 30, HeliLongRotorEdges);
        ExpectColoursWithin("HeliFrameA", 20, 30, 210, 153, HeliAreasA);
        PutImage(250, 200, HeliFrameB, NormalPut);
        ExpectPoints("HeliFrameB", 250, 200, HeliBoth);
        ExpectPoints("HeliFrameB", 250, 200, HeliShortRotor);
        ExpectPoints("HeliFrameB", 250, 200, HeliEdges);
        ExpectPoints("HeliFrameB", 250, 200, HeliShortRotorEdges);
        ExpectColoursWithin("HeliFrameB", 250, 200, 210, 153, HeliAreasB);
        PutImage(500, 10, CannonImage, NormalPut);
        ExpectPoints("CannonImage", 500, 10, CannonPoints);
        for (const Profile& p : CannonProfiles) ExpectProfile(500, 10, p);
        ExpectCutCorners(500, 10);
        ExpectColoursWithin("CannonImage", 500, 10, 71, 71, CannonAreas);
        // White: the two bars' insides, 4 by 14 pixels each, and the two rivets' centres.
        int white = 0;
        for (int y = 10; y <= 80; ++y)
            for (int x = 500; x <= 570; ++x) white += GetPixel(x, y) == 15;
        // Two bars of 56 pixels and two rivets make 114. The exact count also catches white that
        // is lacking inside a bar, which the box check lets through.
        EXPECT_EQ(white, 2 * 4 * 14 + 2);
        // Yellow is the hit colour: the helicopter has it, the cannon not at all.
        int yellow = 0;
        for (int y = 10; y <= 80; ++y)
            for (int x = 500; x <= 570; ++x) yellow += GetPixel(x, y) == 14;
        EXPECT_EQ(yellow, 0);
        // Ten background columns either side of the cannon's drawing.
        for (int y = 10; y <= 80; ++y)
            for (int dx : {0, 9, 61, 70}) EXPECT_EQ(GetPixel(500 + dx, y), 0) << dx << "," << y;
        // Set before Halt, which ends the program.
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
            // The cannon's 71 by 71 image put at 70,380 covers columns 70 to 140 and rows 380 to
            // 450.
            bool cannon = x >= 70 && x <= 140 && y >= 380 && y <= 450;
            if (!cannon) {
                // Asserts so that the first wrong pixel ends the test, where a wrong background
                // would otherwise report hundreds of thousands.
                ASSERT_EQ(game.Shown(x, y), 3) << x << "," << y;
            }
        }
    EXPECT_EQ(game.Pixel(70 + 35, 380 + 25), 12);
    EXPECT_EQ(LasersText, "30");
    EXPECT_EQ(HelicoptersText, "20");
    game.sim.RunFor(Ms(50));  // the counter's text written
    // Compares the status bar's rows alone with a reference picture drawn from the same two
    // counter texts.
    EXPECT_TRUE(SameIn(PictureOf(game.sim), Drawn([] {
                           SetBkColor(3);
                           StatusBarPicture("30", "20");
                       }),
                       0, 454, 639, 479));
}

TEST(StatusBar, BlueBandWithBothCountersInTheirColours) {
    Simulation sim;
    StartProgram(sim, [&] {
        GraphicsUp();
        // Zero is a case of its own: the counter must still be written, as the text 0.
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
            // Red must stay left of column 400 and yellow at 405 or beyond. Either colour on the
            // wrong side, or anything but blue in columns 400 to 404, counts as other.
            if (v == 12 && x < 400)
                ++red;
            else if (v == 14 && x >= 405)
                ++yellow;
            else
                ++other;
        }
    EXPECT_EQ(other, 0);
    // A loose lower bound shows that text was drawn without tying the test to the exact shape of
    // the letters.
    EXPECT_GT(red, 50);
    EXPECT_GT(yellow, 50);
    for (int x = 0; x < 640; ++x) EXPECT_EQ(fb.Get(x, 453), 0) << x;  // the band starts at row 454
    EXPECT_EQ(LasersText, "0");
    EXPECT_EQ(HelicoptersText, "25");
}

}  // namespace
