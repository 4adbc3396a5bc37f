// SPDX-License-Identifier: GPL-2.0-or-later
// The program's run time: what the old run-time library kept for a program (the random seed,
// the I/O result, the scan code still to come, the heap) and did for it (keys, delays, tones,
// console text, halting), on one machine. The game reaches it through System.h's routines.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/BiosKeyboard.h"
#include "pc/Console.h"
#include "pc/PortBus.h"
#include "pc/RunTimeServices.h"
#include "dos/Types.h"

class RunTime {
public:
    RunTime(RunTimeServices& machine, PortBus& ports, BiosKeyboard& bios, ConsoleOut& console,
            std::uint32_t heapBytes);
    RunTime(const RunTime&) = delete;
    RunTime& operator=(const RunTime&) = delete;

    Boolean KeyPressed() const;
    char ReadKey();
    void Delay(Word milliseconds);
    void Sound(Word hz);
    void NoSound();
    Word Random(Word range);
    void Randomize();
    // `caller` is the place a run-time error names.
    Pointer GetMem(Word size, const void* caller);
    LongInt ToLongInt(Real whole, const void* caller);
    void Write(std::string_view text, const void* caller);
    void WriteLn(std::string_view text, const void* caller);
    [[noreturn]] void Halt(Word code);
    [[noreturn]] void RunError(Word code, const void* caller);
    // Writes the line on the console and ends the program with `code`.
    [[noreturn]] void Fail(const std::string& line, int code);

    // The random generator's seed, as a program may read and set it.
    std::uint32_t RandSeed() const { return randSeed_; }
    void SetRandSeed(std::uint32_t seed) { randSeed_ = seed; }
    // How often the program reseeded from the clock, for the simulation's record.
    std::uint32_t Reseeds() const { return reseeds_; }

private:
    void IoCheck(const void* caller);

    RunTimeServices& machine_;
    PortBus& ports_;
    BiosKeyboard& bios_;
    ConsoleOut& console_;
    std::uint32_t randSeed_ = 0;
    std::uint32_t reseeds_ = 0;
    int inOutRes_ = 0;
    std::optional<std::uint8_t> pendingScan_;  // after a key without a character was read as 0
    std::uint32_t heapFree_;
    std::vector<std::unique_ptr<std::uint8_t[]>> heap_;
};
