// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/units/OplSound.h"

#include "dos/System.h"

// SoundInit sets both. SoundOn and SoundOff use the chip only when both are true, while OplNoteOn
// and OplNoteOff look at OplPresent alone.
Boolean OplPresent;
Boolean OplEnabled;

namespace {

constexpr int AddressSettleReads = 6;
constexpr int DataSettleReads = 35;

constexpr Byte RegTest = 0x01, RegTimer1 = 0x02, RegTimerControl = 0x04;
constexpr Byte TimersMasked = 0x60, FlagsReset = 0x80, Timer1Start = 0x21, Timer1Preset = 0xFF;
constexpr Byte WaveformSelect = 0x20;
constexpr Byte FirstResetReg = 0x02, LastResetReg = 0xF5;
constexpr Byte StatusFlags = 0xE0, StatusTimer1Fired = 0xC0;
constexpr Word DetectWaitMs = 1;

constexpr Byte RegFnumLow = 0xA8, RegKeyBlock = 0xB8, KeyOn = 0x20;
constexpr Word MinFrequency = 1, MaxFrequency = 6243;
constexpr LongInt OplSampleRate = 50000;

// The voice: register and value, modulator (slot 0x12) then carrier (slot 0x15).
struct RegValue {
    Byte Reg, Value;
};
constexpr RegValue Voice[] = {
    {0x32, 0x01}, {0x52, 0x10}, {0x72, 0xF0}, {0x92, 0x77},
    {0x35, 0x01}, {0x55, 0x00}, {0x75, 0xF0}, {0x95, 0x77},
};

// Highest frequency of each block's band, blocks 1 to 7.
constexpr Word BandTop[] = {64, 128, 256, 512, 1024, 2048, MaxFrequency};

}  // namespace

// The chip needs time after each write, more after data than after an address. The port reads
// serve only as that delay; their values are dropped.
void OplWrite(Byte Reg, Byte Value, const OplPortPair& Ports) {
    PortOut(Ports.AddressPort, Reg);
    for (int i = 0; i < AddressSettleReads; ++i) PortIn(Ports.AddressPort);
    PortOut(Ports.DataPort, Value);
    for (int i = 0; i < DataSettleReads; ++i) PortIn(Ports.AddressPort);
}

Byte OplStatus(const OplPortPair& Ports) { return PortIn(Ports.AddressPort); }

// The status flags must be clear after a reset and show timer 1 fired after the wait. Preset to
// 0xFF, the timer overflows on its first count, well within a millisecond. The last two writes
// mask the timers and clear the flags again.
Boolean OplDetect(const OplPortPair& Ports) {
    OplWrite(RegTimerControl, TimersMasked, Ports);
    OplWrite(RegTimerControl, FlagsReset, Ports);
    Byte first = OplStatus(Ports);
    OplWrite(RegTimer1, Timer1Preset, Ports);
    OplWrite(RegTimerControl, Timer1Start, Ports);
    Delay(DetectWaitMs);
    Byte second = OplStatus(Ports);
    OplWrite(RegTimerControl, TimersMasked, Ports);
    OplWrite(RegTimerControl, FlagsReset, Ports);
    return (first & StatusFlags) == 0 && (second & StatusFlags) == StatusTimer1Fired;
}

void OplReset(const OplPortPair& Ports) {
    OplWrite(RegTest, WaveformSelect, Ports);
    // The range takes in the key-on registers, so notes still sounding are released too. The
    // counter is an int, and only the register number passed on is narrowed to a byte.
    for (int reg = FirstResetReg; reg <= LastResetReg; ++reg)
        OplWrite(static_cast<Byte>(reg), 0, Ports);
    OplWrite(RegTest, 0, Ports);
}

void OplNoteOn(Word Frequency) {
    if (!OplPresent) return;
    Word f = Frequency < MinFrequency ? MinFrequency
                                      : (Frequency > MaxFrequency ? MaxFrequency : Frequency);
    // The clamp above keeps f within the last band, so the search always ends inside the table.
    // 440 lies above 256 and not above 512, which gives block 4.
    Word block = 1;
    while (f > BandTop[block - 1]) ++block;
    // Nearest whole F-number to f * 2^(20 - block) / 50000; the fraction is never one half.
    LongInt scaled = static_cast<LongInt>(f) << (20 - block);
    // Adding half the divisor rounds to nearest: 440 in block 4 gives 576.7, so 577. The top of
    // the range, 6243 in block 7, gives 1023, the most that ten bits hold.
    Word fnumber = static_cast<Word>((2 * scaled + OplSampleRate) / (2 * OplSampleRate));
    Word note = static_cast<Word>(fnumber | (block << 10));
    for (const RegValue& rv : Voice) OplWrite(rv.Reg, rv.Value, OplPorts);
    OplWrite(RegFnumLow, static_cast<Byte>(note & 0xFF), OplPorts);
    // Written last, because the key bit starts the note and the voice and low byte must be in
    // place by then. For 440 the note is 0x1241: 0x41 went out above, and 0x32 goes here.
    OplWrite(RegKeyBlock, static_cast<Byte>((note >> 8) | KeyOn), OplPorts);
}

void OplNoteOff() {
    if (OplPresent) OplWrite(RegKeyBlock, 0, OplPorts);
}

void SoundInit() {
    OplPresent = OplDetect(OplPorts);
    OplEnabled = true;
    if (OplPresent) OplReset(OplPorts);
}

void SoundOn(Word Frequency) {
    // The reserved frequency changes nothing: a tone already sounding goes on.
    if (Frequency == ReservedFrequency) return;
    if (OplPresent && OplEnabled)
        OplNoteOn(Frequency);
    else
        Sound(Frequency);
}

// The device is chosen by the flags as they are now, so they must not change between a tone's
// start and its end.
void SoundOff() {
    if (OplPresent && OplEnabled)
        OplNoteOff();
    else
        NoSound();
}

// With both flags false, tones go to the speaker until SoundInit has run.
void ClearOplSoundGlobals() {
    OplPresent = false;
    OplEnabled = false;
}
