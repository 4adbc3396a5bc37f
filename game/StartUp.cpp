// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up, title screen and the graphics failure report.
#include "game/Globals.h"
#include "dos/Graph.h"
#include "game/units/OplSound.h"
#include "dos/System.h"
#include "game/Vorngame.h"

namespace {

// FailureName is what GraphicsFailure prints when registering Data fails.
struct LinkedEntry {
    const void* Data;
    const char* FailureName;
};

const LinkedEntry LinkedDrivers[] = {
    {LinkedCGA, "CGA"},  {LinkedEGAVGA, "EGA/VGA"}, {LinkedHERC, "Herc"},
    {LinkedATT, "AT&T"}, {LinkedPC3270, "PC 3270"},
};

const LinkedEntry LinkedFonts[] = {
    {LinkedGOTH, "Gothic"},
    {LinkedSANS, "SansSerif"},
    {LinkedLITT, "Small"},
    {LinkedTRIP, "Triplex"},
};

}  // namespace

// Halt throws, so control never returns to the registration loops.
void GraphicsFailure(const ShortString& Name) {
    Write(Name);
    Write(": ");
    WriteLn(GraphErrorMsg(GraphResult()));
    Halt(1);
}

// The bar character marks "no key yet", so typing it does not end the wait. An arrow key does:
// ReadKey returns 0 for it and keeps its scan code for the next read.
void WaitKey() {
    LastKey = '|';
    do {
        LastKey = ReadKey();
    } while (LastKey == '|');
}

// Also resets both counters, which GameOver relies on to begin a new game.
void TitleScreen() {
    LasersLeft = 30;
    HelicoptersLeft = 20;
    ClearViewPort();
    SetBkColor(0);
    SetTextStyle(DefaultFont, HorizDir, 2);
    SetColor(11);
    OutTextXY(170, 0, "Tessaquin presents");
    SetTextStyle(TriplexFont, HorizDir, 8);
    SetColor(14);
    OutTextXY(0, 170, " THE VORNAKEL ");
    SetTextStyle(SmallFont, HorizDir, 20);
    SetColor(12);
    OutTextXY(80, 400, "CONTROLS: <-,->,SPACE");
    while (KeyPressed()) LastKey = ReadKey();
    // Keys typed earlier were drained just above, so only a fresh one leaves the title.
    WaitKey();
    ClearViewPort();
    SetBkColor(3);
}

void VorngameProgram() {
    // The run time has cleared memory; the sound unit's start-up runs before the program block.
    ClearGlobals();
    SoundInit();

    // BGI drivers and fonts are registered before InitGraph so that it can use the linked copies.
    for (const LinkedEntry& driver : LinkedDrivers)
        if (RegisterBGIdriver(driver.Data) < 0) GraphicsFailure(driver.FailureName);
    for (const LinkedEntry& font : LinkedFonts)
        if (RegisterBGIfont(font.Data) < 0) GraphicsFailure(font.FailureName);

    // ClearGlobals left GraphDriver at 0, which asks BGI to detect the adapter.
    InitGraph(GraphDriver, GraphMode, "");
    TitleScreen();
    DrawScene();
    FlightLoop();
}
