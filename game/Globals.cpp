// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/Globals.h"

#include "game/units/GameIO.h"
#include "game/units/OplSound.h"

Integer GraphDriver;
Integer GraphMode;
Integer HeliX, HeliY;
Integer TargetX, TargetY;
Real DeltaX, DeltaY;
Integer CannonX;
// The row of the laser shot, in units of ten pixels; ToneSweep borrows it as its counter.
Integer LaserRow;
Integer BlastStep;
Integer HelicoptersLeft;
Integer LasersLeft;
char LastKey;
ShortString LasersText, HelicoptersText;
Pointer HeliFrameA, HeliFrameB, CannonImage;
Word ImageBytes;

// VorngameProgram calls this before SoundInit, since the sound unit's globals are cleared here too
// and would lose whatever its start-up had set.
void ClearGlobals() {
    GraphDriver = GraphMode = 0;
    HeliX = HeliY = TargetX = TargetY = 0;
    DeltaX = DeltaY = 0;
    CannonX = LaserRow = BlastStep = 0;
    HelicoptersLeft = LasersLeft = 0;
    LastKey = 0;
    LasersText.clear();
    HelicoptersText.clear();
    HeliFrameA = HeliFrameB = CannonImage = nullptr;
    ImageBytes = 0;
    ClearOplSoundGlobals();
}
