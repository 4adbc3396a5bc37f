// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/RunTime.h"

#include <cmath>
#include <cstdio>

#include "pc/ProgramHalt.h"
#include "pc/Speaker.h"

namespace {

constexpr Word RunErrorHeapOverflow = 203;
constexpr Word RunErrorInvalidConversion = 207;
constexpr Word MaxBlock = 65528;  // the largest block a real-mode heap hands out
constexpr int HaltCtrlBreak = 255;
constexpr char LineEnd[] = "\n";

// A place to name in a run-time error line, in segment:offset form: the distance from the run
// time's own code, which the system may load anywhere, so one build names one place every run.
std::string Place(const void* address) {
    const auto linear = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                                   reinterpret_cast<std::uintptr_t>(&Place));
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>((linear >> 16) & 0xFFFF),
                  static_cast<unsigned>(linear & 0xFFFF));
    return text;
}

}  // namespace

RunTime::RunTime(RunTimeServices& machine, PortBus& ports, BiosKeyboard& bios, ConsoleOut& console,
                 std::uint32_t heapBytes)
    : machine_(machine), ports_(ports), bios_(bios), console_(console), heapFree_(heapBytes) {}

Boolean RunTime::KeyPressed() const { return pendingScan_.has_value() || bios_.HasKey(); }

char RunTime::ReadKey() {
    if (pendingScan_) {
        char scan = static_cast<char>(*pendingScan_);
        pendingScan_.reset();
        return scan;
    }
    machine_.WaitForKey();
    if (bios_.TakeBreak()) Fail("^C", HaltCtrlBreak);
    BiosKey k = *bios_.Take();
    if (k.character == 0) pendingScan_ = k.scan;
    return static_cast<char>(k.character);
}

void RunTime::Delay(Word milliseconds) {
    machine_.WaitUntil(machine_.Now() + static_cast<Micros>(milliseconds) * MicrosPerMilli);
}

// The timer's channel 2 set to the tone, then the speaker switched on, as the PC's run time did.
// Frequencies too low for the divisor leave the speaker as it was.
void RunTime::Sound(Word hz) {
    if (hz < SpeakerMinFrequency) return;
    const auto divisor = static_cast<std::uint16_t>(PitFrequency / hz);
    ports_.Out(PitCommandPort, PitChannel2SquareWave);
    ports_.Out(PitChannel2Port, static_cast<Byte>(divisor & 0xFF));
    ports_.Out(PitChannel2Port, static_cast<Byte>(divisor >> 8));
    ports_.Out(SystemControlPort,
               static_cast<Byte>(ports_.In(SystemControlPort) | SpeakerGateAndData));
}

void RunTime::NoSound() {
    ports_.Out(SystemControlPort,
               static_cast<Byte>(ports_.In(SystemControlPort) & ~SpeakerGateAndData));
}

Word RunTime::Random(Word range) {
    // A 32-bit counter through a strong integer hash: uniform and cheap, with a 32-bit seed.
    randSeed_ += 0x9E3779B9u;
    std::uint32_t x = randSeed_;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return static_cast<Word>((static_cast<std::uint64_t>(x) * range) >> 32);
}

void RunTime::Randomize() {
    Micros t = machine_.TimeOfDay();
    std::uint32_t hundredths = static_cast<std::uint32_t>(t / 10000);
    std::uint32_t hours = hundredths / 360000, minutes = hundredths / 6000 % 60,
                  seconds = hundredths / 100 % 60, hund = hundredths % 100;
    randSeed_ = (hours << 24) | (minutes << 16) | (seconds << 8) | hund;
    ++reseeds_;
}

Pointer RunTime::GetMem(Word size, const void* caller) {
    if (size > MaxBlock || size > heapFree_) RunError(RunErrorHeapOverflow, caller);
    heapFree_ -= size;
    heap_.push_back(std::make_unique<std::uint8_t[]>(size));
    return heap_.back().get();
}

LongInt RunTime::ToLongInt(Real whole, const void* caller) {
    // NaN fails both tests too.
    if (!(whole >= static_cast<Real>(INT32_MIN) && whole <= static_cast<Real>(INT32_MAX)))
        RunError(RunErrorInvalidConversion, caller);
    return static_cast<LongInt>(whole);
}

void RunTime::Write(std::string_view text, const void* caller) {
    if (inOutRes_ == 0) inOutRes_ = console_.Write(text);
    IoCheck(caller);
}

void RunTime::WriteLn(std::string_view text, const void* caller) {
    if (inOutRes_ == 0) inOutRes_ = console_.Write(std::string(text) + LineEnd);
    IoCheck(caller);
}

void RunTime::IoCheck(const void* caller) {
    if (inOutRes_ == 0) return;
    Word code = static_cast<Word>(inOutRes_);
    inOutRes_ = 0;
    RunError(code, caller);
}

void RunTime::Halt(Word code) { throw ProgramHalt{code}; }

void RunTime::RunError(Word code, const void* caller) {
    char number[8];
    std::snprintf(number, sizeof number, "%03u", static_cast<unsigned>(code));
    Fail("Runtime error " + std::string(number) + " at " + Place(caller) + ".", code);
}

void RunTime::Fail(const std::string& line, int code) {
    console_.Write(line + LineEnd);
    throw ProgramHalt{code};
}
