// The two ends of a wave: the prize game and GAME OVER.
#include "GameIO.h"
#include "Globals.h"
#include "Graph.h"
#include "Vorngame.h"

void PrizeGame() {
    ClearViewPort();
    SetBkColor(1);
    SetColor(11);
    SetTextStyle(GothicFont, HorizDir, 7);
    OutTextXY(0, 200, "THE PRIZE GAME !");
    LaserRow = 20;
    for (;;) {
        ToneOn(static_cast<Word>(50 * LaserRow));
        Pause(50);
        ToneOff();
        if (LaserRow == 0) break;
        LaserRow = LaserRow - 1;
    }
    LaserRow = 0;
    for (;;) {
        ToneOn(static_cast<Word>(50 * LaserRow));
        Pause(50);
        ToneOff();
        if (LaserRow == 30) break;
        LaserRow = LaserRow + 1;
    }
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
