// SPDX-License-Identifier: GPL-2.0-or-later
#include "System.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Machine.h"

namespace {

constexpr Word RunErrorHeapOverflow = 203;
constexpr Word RunErrorInvalidConversion = 207;
constexpr Word MaxBlock = 65528;  // the largest block a real-mode heap hands out
constexpr int HaltCtrlBreak = 255;
constexpr char LineEnd[] = "\n";

// A place to name in a run-time error line, in segment:offset form: the distance from the run
// time's own code, which the system may load anywhere, so one build names one place every run.
std::string Place(const void* address) {
    // Only the low 32 bits of the distance are kept: 0x12345 prints as 0001:2345.
    const auto linear = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                                   reinterpret_cast<std::uintptr_t>(&Place));
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>((linear >> 16) & 0xFFFF),
                  static_cast<unsigned>(linear & 0xFFFF));
    return text;
}

// Writes the message and then throws ProgramHalt with the same code, so the stack unwinds. The
// code is padded to three digits: 2 prints as 002.
[[noreturn]] void RunErrorAt(Word code, const void* address) {
    Machine& m = Machine::Current();
    char number[8];
    std::snprintf(number, sizeof number, "%03u", static_cast<unsigned>(code));
    m.Console().Write("Runtime error " + std::string(number) + " at " + Place(address) + "." +
                      LineEnd);
    throw ProgramHalt{code};
}

void IoCheck(const void* address) {
    int& res = Machine::Current().InOutRes();
    if (res != 0) {
        Word code = static_cast<Word>(res);
        // Cleared before raising, so one failure is reported once.
        res = 0;
        RunErrorAt(code, address);
    }
}

}  // namespace

// A scan code still owed by ReadKey counts as a key, so a loop that drains the keyboard takes both
// halves of an extended key.
Boolean KeyPressed() {
    Machine& m = Machine::Current();
    return m.PendingScan().has_value() || m.Bios().HasKey();
}

// A key without a character takes two calls: with scan code 0x4B, the first returns 0 and the
// second returns 0x4B. The stored half is handed out before any new key is waited for.
char ReadKey() {
    Machine& m = Machine::Current();
    if (auto& pending = m.PendingScan(); pending) {
        char scan = static_cast<char>(*pending);
        pending.reset();
        return scan;
    }
    m.WaitForKey();
    // Break is tested before a key is taken, because Take's result is used unchecked and a wait
    // ended by Break need not have left a key.
    if (m.Bios().TakeBreak()) {
        m.Console().Write(std::string("^C") + LineEnd);
        throw ProgramHalt{HaltCtrlBreak};
    }
    BiosKey k = *m.Bios().Take();
    if (k.character == 0) m.PendingScan() = k.scan;
    return static_cast<char>(k.character);
}

void Delay(Word milliseconds) {
    Machine& m = Machine::Current();
    m.WaitUntil(m.Now() + static_cast<Micros>(milliseconds) * MicrosPerMilli);
}

void Sound(Word hz) { Machine::Current().PcSpeaker().Tone(hz); }
void NoSound() { Machine::Current().PcSpeaker().Off(); }

Word Random(Word range) {
    // A 32-bit counter through a strong integer hash: uniform and cheap, with a 32-bit seed.
    std::uint32_t& seed = Machine::Current().RandSeed();
    // The addition wraps at 32 bits, and as the step is odd the seed passes through every value
    // before it repeats.
    seed += 0x9E3779B9u;
    std::uint32_t x = seed;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    // Scales x to 0 up to range - 1 by keeping the high half of the product: x = 0x80000000 with
    // range 490 gives 245. A range of 0 gives 0.
    return static_cast<Word>((static_cast<std::uint64_t>(x) * range) >> 32);
}

void Randomize() {
    Machine& m = Machine::Current();
    Micros t = m.TimeOfDay();
    std::uint32_t hundredths = static_cast<std::uint32_t>(t / 10000);
    std::uint32_t hours = hundredths / 360000, minutes = hundredths / 6000 % 60,
                  seconds = hundredths / 100 % 60, hund = hundredths % 100;
    // One byte for each part of the time: 13:45:30.50 becomes 0x0D2D1E32. Two calls within the
    // same hundredth of a second set the same seed.
    m.RandSeed() = (hours << 24) | (minutes << 16) | (seconds << 8) | hund;
    ++m.Reseeds();
}

// Never returns null: a size above MaxBlock and a failed allocation both end in error 203, so
// callers need no check.
Pointer GetMem(Word size) {
    void* block = size <= MaxBlock ? Machine::Current().Allocate(size) : nullptr;
    // The return address names the caller's place in the message, not this routine's.
    if (!block) RunErrorAt(RunErrorHeapOverflow, __builtin_return_address(0));
    return block;
}

namespace {
// The range is tested before the cast, since converting a floating-point value that does not fit
// is undefined in C++.
LongInt ToLongInt(Real whole, const void* address) {
    // NaN fails both tests too.
    if (!(whole >= static_cast<Real>(INT32_MIN) && whole <= static_cast<Real>(INT32_MAX)))
        RunErrorAt(RunErrorInvalidConversion, address);
    return static_cast<LongInt>(whole);
}
}  // namespace

// Trunc drops the fraction toward zero, so -2.7 gives -2. Round takes halves away from zero, so
// 2.5 gives 3 and -2.5 gives -3.
LongInt Trunc(Real x) { return ToLongInt(std::trunc(x), __builtin_return_address(0)); }
LongInt Round(Real x) { return ToLongInt(std::round(x), __builtin_return_address(0)); }

ShortString IntToStr(LongInt value) { return std::to_string(value); }

// With an error already pending nothing is written, and IoCheck raises that error instead.
void Write(std::string_view text) {
    Machine& m = Machine::Current();
    if (m.InOutRes() == 0) m.InOutRes() = m.Console().Write(text);
    IoCheck(__builtin_return_address(0));
}

void WriteLn(std::string_view text) {
    Machine& m = Machine::Current();
    // Text and line end go out in a single write, so one result covers both.
    if (m.InOutRes() == 0) m.InOutRes() = m.Console().Write(std::string(text) + LineEnd);
    IoCheck(__builtin_return_address(0));
}

// Ends the program by exception, so destructors run on the way out.
void Halt(Word code) { throw ProgramHalt{code}; }

void RunError(Word code) { RunErrorAt(code, __builtin_return_address(0)); }

// A port that no device has claimed reads 0xFF.
Byte PortIn(Word port) { return Machine::Current().Ports().In(port); }
void PortOut(Word port, Byte value) { Machine::Current().Ports().Out(port, value); }
