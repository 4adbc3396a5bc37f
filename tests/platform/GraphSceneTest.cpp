// SPDX-License-Identifier: GPL-2.0-or-later
// The game's sprites drawn with the library, step by step as the scene draws them, and the
// captured images checked against their layout: every fill stays inside its own outline.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "GraphFixture.h"

namespace {

using graphtest::Box;
using graphtest::GraphTest;

// The helicopter's centre on the screen. Its capture starts at (160 - 124, 100 - 80) = (36, 20),
// so the centre lies at (124, 80) in the image; the coordinates checked below follow from that.
constexpr int HeliX = 160, HeliY = 100;
// Background is pixel value 0, which is shown as cyan once SetBkColor(3) has run. A pixel painted
// with Cyan holds 3, so the checks can tell untouched ground from wiped ground.
constexpr std::uint8_t Background = 0, Blue = 1, Cyan = 3, Red = 4, Brown = 6, LightBlue = 9,
                       LightCyan = 11, LightRed = 12, Yellow = 14, White = 15;

// Draws the whole scene afresh before each test and keeps the three captured images, so no test
// depends on what another left on the screen.
class GraphSceneTest : public GraphTest {
protected:
    std::vector<std::uint8_t> frameA, frameB, cannon;

    void SetUp() override {
        Open();
        DrawScene();
    }

    // Sets the style for later fills, bars and slices; it draws nothing itself.
    void Fill(Word colour) { g.SetFillStyle(SolidFill, colour); }

    // Both corners belong to the image. The library works out the buffer size, which must be asked
    // for the same rectangle as GetImage gets, or the copy could overrun the vector.
    std::vector<std::uint8_t> Capture(Integer x1, Integer y1, Integer x2, Integer y2) {
        std::vector<std::uint8_t> image(g.ImageSize(x1, y1, x2, y2));
        g.GetImage(x1, y1, x2, y2, image.data());
        return image;
    }

    // Two flat ellipses side by side that touch at (cx, cy - 25), together spanning cx - 2r to cx
    // + 2r. The caller must have drawing colour 1 set, as both fills stop at that colour.
    void Rotor(int cx, int cy, int r) {
        g.Ellipse(cx - r, cy - 25, 0, 360, r, 3);
        g.Ellipse(cx + r, cy - 25, 0, 360, r, 3);
        Fill(LightBlue);
        g.FloodFill(cx + r, cy - 25, 1);
        g.FloodFill(cx - r, cy - 25, 1);
    }

    void DrawScene() {
        const int cx = HeliX, cy = HeliY;
        g.SetBkColor(3);
        g.SetColor(1);
        g.Ellipse(cx, cy, 0, 360, 20, 15);
        // Two lines from one point cut the upper right part off the body as the cockpit. They
        // reach the ellipse, so the yellow fill from the centre stops at them and the cockpit
        // takes its own colour.
        g.MoveTo(cx + 7, cy);
        g.LineRel(12, 0);
        g.MoveTo(cx + 7, cy);
        g.LineRel(0, -14);
        Fill(Yellow);
        g.FloodFill(cx, cy, 1);
        Fill(LightCyan);
        g.FloodFill(cx + 8, cy - 4, 1);
        // The boom is left open at its right end, where the body's ellipse closes it. Its fill
        // must therefore wait until the body is drawn.
        g.MoveTo(cx - 21, cy - 3);
        g.LineRel(-50, 1);
        g.LineRel(0, 5);
        g.LineRel(50, 1);
        // Starts inside the boom and crosses its upper edge, so that edge closes the fin from
        // below and parts the brown fill from the yellow one.
        g.MoveTo(cx - 70, cy + 1);
        g.LineRel(0, -20);
        g.LineRel(10, 0);
        g.LineRel(5, 16);
        Fill(Brown);
        g.FloodFill(cx - 65, cy - 8, 1);
        Fill(Yellow);
        // The seed lies in the boom's open end, one column left of the body: (103, 80) in the
        // image.
        g.FloodFill(cx - 21, cy, 1);
        g.Line(cx, cy - 15, cx, cy - 25);
        Rotor(cx, cy, 25);
        Fill(Blue);
        g.PieSlice(cx + 10, cy + 17, 0, 360, 3);
        g.PieSlice(cx - 10, cy + 17, 0, 360, 3);
        frameA = Capture(cx - 124, cy - 80, cx + 85, cy + 72);
        Fill(Cyan);
        // The two bars wipe the wide rotor but leave out column cx, so the mast between them
        // survives into the second frame.
        g.Bar(cx - 50, cy - 30, cx - 1, cy - 20);
        g.Bar(cx + 1, cy - 30, cx + 50, cy - 20);
        Rotor(cx, cy, 10);
        frameB = Capture(cx - 124, cy - 80, cx + 85, cy + 72);
        Fill(Cyan);
        // Wipes exactly the captured rectangle, so nothing of the helicopter stays on the screen.
        g.Bar(cx - 124, cy - 80, cx + 85, cy + 72);

        g.MoveTo(100, 420);
        g.LineRel(0, -20);
        g.LineRel(10, 0);
        g.LineRel(0, 20);
        // This line closes the barrel at the bottom and is also the top edge of the body, so the
        // two need a seed each.
        g.MoveTo(90, 420);
        g.LineRel(30, 0);
        // The outline runs clockwise from here. Each arc ends where the next line begins: this one
        // goes from (120, 420) to (130, 430). A gap of one pixel would let the body's fill run out
        // over the screen.
        g.Arc(130, 420, 180, 270, 10);
        g.MoveTo(130, 430);
        g.LineRel(0, 30);
        g.Arc(130, 470, 90, 180, 10);
        g.MoveTo(120, 470);
        g.LineRel(-30, 0);
        g.Arc(80, 470, 0, 90, 10);
        g.MoveTo(80, 460);
        g.LineRel(0, -30);
        g.Arc(80, 420, 270, 0, 10);
        g.Rectangle(100, 430, 110, 440);
        g.Rectangle(110, 450, 115, 465);
        g.Rectangle(95, 450, 100, 465);
        g.Circle(90, 430, 1);
        g.PutPixel(90, 430, 15);
        g.Circle(120, 430, 1);
        g.PutPixel(120, 430, 15);
        Fill(LightRed);
        g.FloodFill(105, 405, 1);
        g.FloodFill(105, 425, 1);
        Fill(Red);
        g.FloodFill(105, 435, 1);
        Fill(White);
        g.FloodFill(96, 455, 1);
        g.FloodFill(114, 455, 1);
        cannon = Capture(70, 400, 140, 470);
        // The wipe must come before PutImage. The cannon goes back 20 rows higher, and the two
        // places share rows 400 to 450.
        Fill(Cyan);
        g.Bar(70, 400, 140, 470);
        g.PutImage(70, 380, cannon.data(), NormalPut);
    }

    // Shows an image alone at the upper-left corner of a cleared screen, so that screen
    // coordinates are image coordinates.
    void Show(const std::vector<std::uint8_t>& image) {
        g.ClearViewPort();
        g.PutImage(0, 0, image.data(), NormalPut);
    }

    struct Spot {
        int x, y;
        std::uint8_t colour;
    };
    void ExpectSpots(std::initializer_list<Spot> spots) {
        for (const Spot& s : spots)
            EXPECT_EQ(screen.Get(s.x, s.y), s.colour) << "at image (" << s.x << ", " << s.y << ")";
    }

    // Each fill colour only inside the parts of the layout that carry it, and present there.
    void ExpectColoursWithin(const std::map<std::uint8_t, std::vector<Box>>& areas, Box image) {
        // Counts the pixels found of each listed colour. Colours without an entry in the map, and
        // pixels outside the image, are passed over.
        std::map<std::uint8_t, int> seen;
        for (int y = 0; y < Framebuffer::Height; ++y)
            for (int x = 0; x < Framebuffer::Width; ++x) {
                const std::uint8_t v = screen.Get(x, y);
                if (!image.Holds(x, y) || !areas.count(v)) continue;
                ++seen[v];
                bool inside = false;
                for (const Box& b : areas.at(v)) inside = inside || b.Holds(x, y);
                EXPECT_TRUE(inside)
                    << "colour " << int(v) << " leaked to image (" << x << ", " << y << ")";
                // Stops at the first leaked pixel, as a fill that got out would otherwise report
                // thousands.
                if (!inside) return;
            }
        // A colour that was never met gets a count of 0 here and fails, so a missing fill is
        // noticed as well as a leaking one.
        for (const auto& [colour, boxes] : areas)
            EXPECT_GT(seen[colour], 0) << "colour " << int(colour);
    }
};

// These boxes are in image coordinates and include their edges. The body, for example, is 124 - 20
// to 124 + 20 across and 80 - 15 to 80 + 15 down.
const Box HeliImage{0, 0, 209, 152};
const Box Body{104, 65, 144, 95}, Cockpit{132, 66, 143, 79}, Boom{53, 77, 103, 84},
    Fin{54, 61, 69, 78};
const Box Wheels{104, 94, 144, 100};

TEST_F(GraphSceneTest, HelicopterFramesComeOutAsLaidOut) {
    ASSERT_EQ(frameA.size(), frameB.size());
    for (const auto* frame : {&frameA, &frameB}) {
        Show(*frame);
        // These spots hold for both frames, because just the rotor differs between them.
        ExpectSpots({{124, 80, Yellow},
                     {103, 80, Yellow},
                     {132, 76, LightCyan},
                     {59, 72, Brown},
                     {114, 97, Blue},
                     {134, 97, Blue},
                     {124, 60, Blue},
                     {0, 0, Background},
                     {209, 152, Background}});
    }
    const std::map<std::uint8_t, std::vector<Box>> body = {{Yellow, {Body, Boom}},
                                                           {LightCyan, {Cockpit}},
                                                           {Brown, {Fin}},
                                                           {Blue, {{53, 52, 174, 100}}}};

    Show(frameA);
    auto areas = body;
    areas[LightBlue] = {{74, 52, 174, 58}};
    ExpectColoursWithin(areas, HeliImage);
    // The outer two spots lie near the blade tips, so the fill must reach into the narrow ends of
    // the ellipses.
    ExpectSpots(
        {{99, 55, LightBlue}, {149, 55, LightBlue}, {76, 55, LightBlue}, {172, 55, LightBlue}});

    Show(frameB);
    // Starts again from the shared parts; otherwise the first frame's wide rotor box would still
    // be allowed.
    areas = body;
    areas[LightBlue] = {{104, 52, 144, 58}};
    areas[Cyan] = {{74, 50, 123, 60}, {125, 50, 174, 60}};
    ExpectColoursWithin(areas, HeliImage);
    // (90, 55) was rotor in the first frame and must now be wiped. Column 124 lies between the
    // bars: mast at row 55, untouched ground at row 50.
    ExpectSpots({{114, 55, LightBlue},
                 {134, 55, LightBlue},
                 {90, 55, Cyan},
                 {160, 55, Cyan},
                 {124, 55, Blue},
                 {124, 50, Background}});
}

TEST_F(GraphSceneTest, CannonComesOutAsLaidOut) {
    Show(cannon);
    const Box image{0, 0, 70, 70};
    // The two white boxes of a single pixel are the dots set inside the small circles.
    ExpectColoursWithin({{LightRed, {{30, 0, 40, 20}, {10, 20, 60, 70}}},
                         {Red, {{30, 30, 40, 40}}},
                         {White, {{25, 50, 45, 65}, {20, 30, 20, 30}, {50, 30, 50, 30}}},
                         {Blue, {{10, 0, 60, 70}}}},
                        image);
    ExpectSpots({{35, 10, LightRed},
                 {35, 25, LightRed},
                 {15, 45, LightRed},
                 {55, 45, LightRed},
                 {35, 65, LightRed},
                 {35, 35, Red},
                 {27, 57, White},
                 {42, 57, White},
                 {20, 30, White},
                 {50, 30, White},
                 {19, 30, Blue},
                 {21, 30, Blue},
                 {12, 22, Background},
                 {58, 68, Background}});
    // Yellow belongs to the helicopter and must not turn up in the cannon's image.
    EXPECT_EQ(CountColour(Yellow), 0);
    // The outline spans columns 10 to 60 of the 71, so the margins on both sides must be empty
    // over the full height.
    for (int y = 0; y <= 70; ++y)
        for (int x : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70})
            ASSERT_EQ(screen.Get(x, y), Background) << "cannon image column " << x << " row " << y;
}

TEST_F(GraphSceneTest, AfterTheSceneOnlyTheCannonStandsOnThePlayArea) {
    EXPECT_EQ(screen.BackgroundColour(), Cyan);
    const Box cannonOnScreen{70, 380, 140, 450};
    int stray = 0;
    // Cyan pixels are allowed anywhere, because the wiping bars leave them behind.
    ForEachDrawn(
        [&](int x, int y, std::uint8_t v) { stray += v != Cyan && !cannonOnScreen.Holds(x, y); });
    EXPECT_EQ(stray, 0) << "pixels neither cyan nor the cannon's";
    // The barrel's seed at row 405 and the red square's at row 435 both appear 20 rows higher
    // after the cannon is put back.
    EXPECT_EQ(screen.Get(105, 385), LightRed);
    EXPECT_EQ(screen.Get(105, 415), Red);
}

}  // namespace
