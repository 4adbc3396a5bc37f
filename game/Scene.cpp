// SPDX-License-Identifier: GPL-2.0-or-later
// The sprites, drawn once with the library's primitives and captured, and the status bar.
#include "game/Globals.h"
#include "dos/Graph.h"
#include "dos/System.h"
#include "game/Vorngame.h"

namespace {

// The rotor: two flat blades meeting at the top of the mast, the right one filled first.
void DrawRotor(Integer cx, Integer cy, Integer r) {
    Ellipse(cx - r, cy - 25, 0, 360, r, 3);
    Ellipse(cx + r, cy - 25, 0, 360, r, 3);
    SetSolidFill(9);
    FloodFill(cx + r, cy - 25, 1);
    FloodFill(cx - r, cy - 25, 1);
}

Pointer CaptureImage(Integer x1, Integer y1, Integer x2, Integer y2) {
    ImageBytes = ImageSize(x1, y1, x2, y2);
    Pointer image = GetMem(ImageBytes);
    GetImage(x1, y1, x2, y2, image);
    return image;
}

}  // namespace

void SetSolidFill(Word FillColor) { SetFillStyle(SolidFill, FillColor); }

void DrawLasersCounter() {
    SetColor(12);
    LasersText = IntToStr(LasersLeft);
    SetTextStyle(SansSerifFont, HorizDir, 2);
    OutTextXY(5, 455, "LASERS LEFT:" + LasersText);
}

void DrawHelicoptersCounter() {
    SetTextStyle(SansSerifFont, HorizDir, 2);
    SetColor(14);
    HelicoptersText = IntToStr(HelicoptersLeft);
    OutTextXY(405, 455, "HELICOPTERS LEFT:" + HelicoptersText);
}

void DrawStatusBar() {
    SetSolidFill(1);
    Bar(0, 454, 640, 480);
    DrawLasersCounter();
    DrawHelicoptersCounter();
}

void DrawScene() {
    SetBkColor(3);
    HeliX = 160;
    HeliY = 100;
    const Integer cx = HeliX, cy = HeliY;
    SetColor(1);

    // Body and cockpit.
    Ellipse(cx, cy, 0, 360, 20, 15);
    MoveTo(cx + 7, cy);
    LineRel(12, 0);
    MoveTo(cx + 7, cy);
    LineRel(0, -14);
    SetSolidFill(14);
    FloodFill(cx, cy, 1);
    SetSolidFill(11);
    FloodFill(cx + 8, cy - 4, 1);

    // Tail boom and fin.
    MoveTo(cx - 21, cy - 3);
    LineRel(-50, 1);
    LineRel(0, 5);
    LineRel(50, 1);
    MoveTo(cx - 70, cy + 1);
    LineRel(0, -20);
    LineRel(10, 0);
    LineRel(5, 16);
    SetSolidFill(6);
    FloodFill(cx - 65, cy - 8, 1);
    SetSolidFill(14);
    FloodFill(cx - 21, cy, 1);

    // Mast, long rotor, wheels; then the first frame.
    Line(cx, cy - 15, cx, cy - 25);
    DrawRotor(cx, cy, 25);
    SetSolidFill(1);
    PieSlice(cx + 10, cy + 17, 0, 360, 3);
    PieSlice(cx - 10, cy + 17, 0, 360, 3);
    HeliFrameA = CaptureImage(cx - 124, cy - 80, cx + 85, cy + 72);

    // The short rotor over the painted-out long blades; the second frame.
    SetSolidFill(3);
    Bar(cx - 50, cy - 30, cx - 1, cy - 20);
    Bar(cx + 1, cy - 30, cx + 50, cy - 20);
    DrawRotor(cx, cy, 10);
    HeliFrameB = CaptureImage(cx - 124, cy - 80, cx + 85, cy + 72);
    SetSolidFill(3);
    Bar(cx - 124, cy - 80, cx + 85, cy + 72);

    // The cannon: barrel, body with rounded corners, square, two bars and two rivets.
    MoveTo(100, 420);
    LineRel(0, -20);
    LineRel(10, 0);
    LineRel(0, 20);
    MoveTo(90, 420);
    LineRel(30, 0);
    Arc(130, 420, 180, 270, 10);
    MoveTo(130, 430);
    LineRel(0, 30);
    Arc(130, 470, 90, 180, 10);
    MoveTo(120, 470);
    LineRel(-30, 0);
    Arc(80, 470, 0, 90, 10);
    MoveTo(80, 460);
    LineRel(0, -30);
    Arc(80, 420, 270, 0, 10);
    Rectangle(100, 430, 110, 440);
    Rectangle(110, 450, 115, 465);
    Rectangle(95, 450, 100, 465);
    Circle(90, 430, 1);
    PutPixel(90, 430, 15);
    Circle(120, 430, 1);
    PutPixel(120, 430, 15);
    SetSolidFill(12);
    FloodFill(105, 405, 1);
    FloodFill(105, 425, 1);
    SetSolidFill(4);
    FloodFill(105, 435, 1);
    SetSolidFill(15);
    FloodFill(96, 455, 1);
    FloodFill(114, 455, 1);
    CannonImage = CaptureImage(70, 400, 140, 470);
    SetSolidFill(3);
    Bar(70, 400, 140, 470);

    CannonX = 70;
    PutImage(CannonX, 380, CannonImage, NormalPut);
    DrawStatusBar();
}
