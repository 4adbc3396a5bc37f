// SPDX-License-Identifier: GPL-2.0-or-later
// The routines of the main program.
#pragma once
#include "dos/Types.h"

// The program block: start-up, title, scene, then the flight loop it never leaves.
void VorngameProgram();

// Start-up and title screen.
void WaitKey();
void TitleScreen();
[[noreturn]] void GraphicsFailure(const ShortString& Name);

// Scene, sprites and status bar.
void DrawScene();
void SetSolidFill(Word FillColor);
void DrawStatusBar();
// One field of the status bar, its text and colour; the band beneath is the caller's.
void DrawLasersCounter();
void DrawHelicoptersCounter();

// Flight loop.
Real Sign(Real x);
[[noreturn]] void FlightLoop();

// Player turn.
void PlayerTurn();
void DrawBlast(Integer StarColor, Integer X, Integer Y, Integer StarSize);

// Prize game and game over.
void PrizeGame();
void GameOver();
