// SPDX-License-Identifier: GPL-2.0-or-later
// One poll of the player: cannon, laser shot, hit and explosion.
#include "game/units/GameIO.h"
#include "game/Globals.h"
#include "dos/Graph.h"
#include "dos/System.h"
#include "game/Vorngame.h"

namespace {

// Scan codes as the keyboard port shows them while the key is held. A release byte has its top bit
// set, so it matches none of them.
constexpr Byte ScanLeft = 0x4B, ScanRight = 0x4D, ScanSpace = 0x39;
// The colour DrawScene fills the helicopter's body with; a shot finds its target by this pixel
// colour alone.
constexpr Word HitColour = 14;

// The sixteen moves of the star outline, in units of s.
struct StarMove {
    Integer dx, dy;
};
// The moves add up to zero on both axes, so the outline closes and the flood fill in DrawBlast
// stays inside it.
constexpr StarMove StarOutline[16] = {
    {-1, -1}, {1, 0},  {0, -1}, {1, 1},   {1, -1}, {0, 1},  {1, 0},  {-1, 1},
    {1, 1},   {-1, 0}, {0, 1},  {-1, -1}, {-1, 1}, {0, -1}, {-1, 0}, {1, -1},
};

// The offsets 105 and 76 are the middle of the captured helicopter image, which is 210 by 153
// pixels.
void Hit() {
    DrawBlast(4, HeliX + 105, HeliY + 76, 6);
    DrawBlast(12, HeliX + 105, HeliY + 76, 4);
    DrawBlast(14, HeliX + 105, HeliY + 76, 2);
    HelicoptersLeft = HelicoptersLeft - 1;
    for (BlastStep = 30; BlastStep >= 20; --BlastStep) {
        ToneOn(static_cast<Word>(2 * BlastStep));
        DrawBlast(5 + Random(10), HeliX + 105, HeliY + 76, 6);
        DrawBlast(5 + Random(10), HeliX + 105, HeliY + 76, 4);
        DrawBlast(5 + Random(10), HeliX + 105, HeliY + 76, 2);
        ToneOff();
    }
    // Ends the shot: PlayerTurn takes one off after Hit returns, and its loop stops at 0.
    LaserRow = 1;
    SetSolidFill(3);
    Bar(0, 0, 640, 453);
    HeliX = 0;
    HeliY = 0;
    SetSolidFill(1);
    Bar(400, 454, 640, 480);
    // PlayerTurn goes on erasing the beam with the current fill, so the background colour must be
    // set again after the status band.
    SetSolidFill(3);
    DrawHelicoptersCounter();
}

}  // namespace

// StarSize 6 makes s 60. The path starts at X - 60 and its points reach 120 pixels from the centre
// on each axis.
void DrawBlast(Integer StarColor, Integer X, Integer Y, Integer StarSize) {
    Integer s = static_cast<Integer>(10 * StarSize);
    MoveTo(X - s, Y);
    SetColor(StarColor);
    for (const StarMove& m : StarOutline)
        LineRel(static_cast<Integer>(m.dx * s), static_cast<Integer>(m.dy * s));
    SetFillStyle(SolidFill, StarColor);
    FloodFill(X, Y, StarColor);
}

void PlayerTurn() {
    while (KeyPressed()) LastKey = ReadKey();
    CheckEscape();
    PutImage(CannonX, 380, CannonImage, NormalPut);
    // The port is polled directly, so a held key moves the cannon on every turn without waiting
    // for key repeats. From 70 in steps of 5, CannonX stays within 0 to 575.
    if (PortIn(KeyboardPort) == ScanLeft && CannonX > 0) CannonX = CannonX - 5;
    if (PortIn(KeyboardPort) == ScanRight && CannonX < 574) CannonX = CannonX + 5;
    if (HelicoptersLeft == 0) PrizeGame();
    if (PortIn(KeyboardPort) != ScanSpace) return;

    LaserRow = 35;
    LasersLeft = LasersLeft - 1;
    do {
        const Integer r = LaserRow;
        SetSolidFill(4);
        Bar(CannonX + 33, 10 * r, CannonX + 37, 10 * r + 20);
        ToneOn(static_cast<Word>(1500 + r));
        Pause(5);
        ToneOff();
        SetSolidFill(3);
        Bar(CannonX + 33, 10 * r + 20, CannonX + 37, 10 * r + 30);
        // The pixel tested lies just above the beam: at row 35 the beam spans 350 to 370 and the
        // test reads 349.
        if (GetPixel(CannonX + 35, 10 * r - 1) == HitColour) Hit();
        LaserRow = LaserRow - 1;
    } while (LaserRow != 0);
    // The last row leaves its beam at 10 to 30, which no later pass erases.
    Bar(CannonX + 33, 0, CannonX + 37, 30);

    SetSolidFill(1);
    Bar(0, 454, 400, 480);
    DrawLasersCounter();
    if (LasersLeft == 0) GameOver();
}
