// SPDX-License-Identifier: GPL-2.0-or-later
// The run-time routines under their DOS names, each handing on to the current machine's run time.
#include "dos/System.h"

#include <cmath>

#include "pc/Machine.h"

namespace {
RunTime& Rtl() { return Machine::Current().Rtl(); }
}  // namespace

Boolean KeyPressed() { return Rtl().KeyPressed(); }
char ReadKey() { return Rtl().ReadKey(); }
void Delay(Word milliseconds) { Rtl().Delay(milliseconds); }
void Sound(Word hz) { Rtl().Sound(hz); }
void NoSound() { Rtl().NoSound(); }
Word Random(Word range) { return Rtl().Random(range); }
void Randomize() { Rtl().Randomize(); }
Pointer GetMem(Word size) { return Rtl().GetMem(size, __builtin_return_address(0)); }
LongInt Trunc(Real x) { return Rtl().ToLongInt(std::trunc(x), __builtin_return_address(0)); }
LongInt Round(Real x) { return Rtl().ToLongInt(std::round(x), __builtin_return_address(0)); }
ShortString IntToStr(LongInt value) { return std::to_string(value); }
void Write(std::string_view text) { Rtl().Write(text, __builtin_return_address(0)); }
void WriteLn(std::string_view text) { Rtl().WriteLn(text, __builtin_return_address(0)); }
void Halt(Word code) { Rtl().Halt(code); }
void RunError(Word code) { Rtl().RunError(code, __builtin_return_address(0)); }
// A program's port access is an instruction of its own, not a call of the run time: it goes
// straight to the bus, and a program polls its ports in tight loops.
Byte PortIn(Word port) { return Machine::Current().Ports().In(port); }
void PortOut(Word port, Byte value) { Machine::Current().Ports().Out(port, value); }
