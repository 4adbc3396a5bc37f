// SPDX-License-Identifier: GPL-2.0-or-later
// The sound unit: routes every tone to an OPL2 FM chip when one answered at start-up, else to
// the PC speaker; and the chip's driver, one voice on channel 8.
#pragma once
#include "dos/Types.h"

struct OplPortPair {
    Word AddressPort;
    Word DataPort;
};

inline constexpr OplPortPair OplPorts = {0x388, 0x389};
inline constexpr Word ReservedFrequency = 0x7FFF;  // SoundOn leaves the sound alone for it

extern Boolean OplPresent;
extern Boolean OplEnabled;

void OplWrite(Byte Reg, Byte Value, const OplPortPair& Ports);
Byte OplStatus(const OplPortPair& Ports);
Boolean OplDetect(const OplPortPair& Ports);
void OplReset(const OplPortPair& Ports);
void OplNoteOn(Word Frequency);
void OplNoteOff();

// The unit's start-up: detection, flags, reset.
void SoundInit();

void SoundOn(Word Frequency);
void SoundOff();

// Both flags back to False, as before the unit's start-up.
void ClearOplSoundGlobals();
