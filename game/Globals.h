// SPDX-License-Identifier: GPL-2.0-or-later
// The main program's globals. They live for the whole run and start at zero.
#pragma once
#include "dos/Types.h"

extern Integer GraphDriver;
extern Integer GraphMode;
extern Integer HeliX, HeliY;
extern Integer TargetX, TargetY;
extern Real DeltaX, DeltaY;
extern Integer CannonX;
extern Integer LaserRow;
extern Integer BlastStep;
extern Integer HelicoptersLeft;
extern Integer LasersLeft;
extern char LastKey;
extern ShortString LasersText, HelicoptersText;
extern Pointer HeliFrameA, HeliFrameB, CannonImage;
extern Word ImageBytes;

// Every global of the program back to zero, as the run time leaves memory before a program starts.
void ClearGlobals();
