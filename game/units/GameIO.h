// SPDX-License-Identifier: GPL-2.0-or-later
// Pause, scan code, Esc and tones: all of the game's timing and sound go through these.
#pragma once
#include "dos/Types.h"

inline constexpr Word PauseUnitMs = 25;
inline constexpr Word KeyboardPort = 0x60;
inline constexpr Byte ScanEsc = 0x01;

void Pause(Word Count);
Byte ScanCode();
void CheckEscape();
void ToneOn(Word Frequency);
void ToneOff();
