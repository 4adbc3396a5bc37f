// SPDX-License-Identifier: GPL-2.0-or-later
// The run-time services that the game calls, under the names a DOS program knows them by.
// Each works on the current machine.
#pragma once
#include <string>
#include <string_view>

#include "dos/Types.h"

// Keyboard (BIOS buffer).
Boolean KeyPressed();
char ReadKey();

// Time.
void Delay(Word milliseconds);

// Speaker.
void Sound(Word hz);
void NoSound();

// Random numbers.
Word Random(Word range);
void Randomize();

// Heap: a block of `size` bytes, never freed; run-time error 203 when refused.
Pointer GetMem(Word size);

// Reals to integers: towards zero, and to the nearest with halves away from zero. A result
// outside the 32-bit range is run-time error 207.
LongInt Trunc(Real x);
LongInt Round(Real x);

// Decimal text of an integer, no leading blanks.
ShortString IntToStr(LongInt value);

// Console text output, each followed by the run time's input/output check.
void Write(std::string_view text);
void WriteLn(std::string_view text = {});

// Ends the program. Never returns.
[[noreturn]] void Halt(Word code);
// Ends the program with "Runtime error <code> at <place>.". Never returns.
[[noreturn]] void RunError(Word code);

// The two port primitives.
Byte PortIn(Word port);
void PortOut(Word port, Byte value);
