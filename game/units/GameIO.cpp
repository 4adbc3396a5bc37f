// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/units/GameIO.h"

#include "game/units/OplSound.h"
#include "dos/System.h"

void Pause(Word Count) {
    // The product is kept to 16 bits, as the run time's word arithmetic did.
    Delay(static_cast<Word>(Count * PauseUnitMs));
}

Byte ScanCode() { return PortIn(KeyboardPort); }

void CheckEscape() {
    if (ScanCode() == ScanEsc) Halt(0);
}

void ToneOn(Word Frequency) { SoundOn(Frequency); }

void ToneOff() { SoundOff(); }
