// SPDX-License-Identifier: GPL-2.0-or-later
// The two ends of a wave: the prize game and GAME OVER.
#include "game/units/GameIO.h"
#include "game/Globals.h"
#include "dos/Graph.h"
#include "game/Vorngame.h"

namespace {

// One tone of 50 units per step of LaserRow, from `from` to `to` by 1, both included.
void ToneSweep(Integer from, Integer to) {
    const Integer step = from < to ? 1 : -1;
    LaserRow = from;
    for (;;) {
        ToneOn(static_cast<Word>(50 * LaserRow));
        Pause(50);
        ToneOff();
        if (LaserRow == to) break;
        LaserRow = static_cast<Integer>(LaserRow + step);
    }
}

}  // namespace

void PrizeGame() {
    ClearViewPort();
    SetBkColor(1);
    SetColor(11);
    SetTextStyle(GothicFont, HorizDir, 7);
    OutTextXY(0, 200, "THE PRIZE GAME !");
    ToneSweep(20, 0);
    ToneSweep(0, 30);
    ClearViewPort();
    SetBkColor(3);
    LasersLeft = 30;
    HelicoptersLeft = 25;
    DrawStatusBar();
}

void GameOver() {
    ClearViewPort();
    SetBkColor(0);
    SetTextStyle(TriplexFont, HorizDir, 5);
    SetColor(10);
    OutTextXY(0, 220, " * * * *  GAME OVER  * * * * ");
    ToneOn(100);
    Pause(330);
    ToneOff();
    ToneOn(50);
    Pause(300);
    ToneOff();
    WaitKey();
    TitleScreen();
    DrawStatusBar();
}
