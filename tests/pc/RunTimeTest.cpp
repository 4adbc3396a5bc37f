// SPDX-License-Identifier: GPL-2.0-or-later
// The run-time services on the simulated PC: keys, delay, random numbers, heap, text, halts.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/TestProgram.h"
#include "dos/System.h"

using namespace testing_support;

namespace {

// "Runtime error NNN at SSSS:OOOO." and a line end, with hexadecimal digits for the place.
bool IsRunErrorLine(const std::string& text, int code) {
    // Three digits and the terminator fill the buffer exactly. The code is padded with zeros, so 7
    // would be looked for as "007".
    char number[4];
    std::snprintf(number, sizeof number, "%03d", code);
    const std::string head = "Runtime error " + std::string(number) + " at ";
    // Nine characters hold the place and two the full stop and line end: for code 203 that is 21 +
    // 9 + 2 = 32. Checking the length first keeps the later substr calls and place[i] within
    // bounds.
    if (text.size() != head.size() + 9 + 2 || text.compare(0, head.size(), head) != 0) return false;
    std::string place = text.substr(head.size(), 9);
    for (int i = 0; i < 9; ++i) {
        // The cast matters because isdigit is undefined for a negative char. Lower-case digits are
        // refused, so "00AF" passes and "00af" does not.
        bool hex = std::isdigit(static_cast<unsigned char>(place[i])) ||
                   (place[i] >= 'A' && place[i] <= 'F');
        if (i == 4 ? place[i] != ':' : !hex) return false;
    }
    return text.substr(head.size() + 9) == ".\n";
}

TEST(ReadKey, KeyWithoutCharacterGivesZeroThenItsScanCode) {
    Simulation sim(NoDrawingCost());
    std::vector<int> got;
    bool pendingSecond = false;
    StartProgram(sim, [&] {
        got.push_back(ReadKey());
        // Asked between the two halves of one key. A is tapped 200 ms after Left, so a true answer
        // here comes from the scan code still waiting.
        pendingSecond = KeyPressed();
        got.push_back(ReadKey());
        got.push_back(ReadKey());
        Halt(7);
    });
    sim.Tap(keys::Left, Ms(100));
    sim.Tap(keys::A, Ms(300));
    sim.RunUntil(Ms(1000));
    EXPECT_EQ(sim.ExitCode(), 7);
    EXPECT_EQ(got, (std::vector<int>{0, 0x4B, 'a'}));
    EXPECT_TRUE(pendingSecond);
}

TEST(ReadKey, WaitsForTheKeyAndReturnsWhenItArrives) {
    Simulation sim(NoDrawingCost());
    // Stays 0 if ReadKey never returns, which the last check would then report.
    Micros readAt = 0;
    StartProgram(sim, [&] {
        ReadKey();
        readAt = Machine::Current().Now();
        Halt(0);
    });
    sim.Tap(keys::Space, Ms(2500));
    EXPECT_TRUE(sim.RunUntil(Ms(2000)));  // still waiting
    sim.RunUntil(Ms(5000));
    // The key's own time, not a later one: the wait may add no simulated time of its own.
    EXPECT_EQ(readAt, Ms(2500));
}

TEST(ReadKey, CtrlBreakWritesCaretCAndEndsWith255) {
    Simulation sim(NoDrawingCost());
    StartProgram(sim, [&] {
        // The loop has no way out of its own, so the exit code below must come from the break.
        for (;;) ReadKey();
    });
    // Pressed without a release, so Ctrl is still down when Break comes 20 ms later.
    sim.Press(keys::LeftCtrl, Ms(100));
    sim.Tap(keys::Break, Ms(120));
    sim.RunUntil(Ms(1000));
    EXPECT_EQ(sim.ExitCode(), 255);
    EXPECT_EQ(sim.ConsoleText(), "^C\n");
}

TEST(Delay, WaitsExactlyTheGivenMilliseconds) {
    Simulation sim(NoDrawingCost());
    std::vector<Micros> times;
    StartProgram(sim, [&] {
        // Covers no wait at all, the shortest one, and 65525, which a signed 16-bit count could
        // not hold.
        for (Word ms : {Word(0), Word(1), Word(125), Word(65525)}) {
            Micros before = Machine::Current().Now();
            Delay(ms);
            times.push_back(Machine::Current().Now() - before);
        }
        Halt(0);
    });
    // The four delays add up to 65651 ms, so this limit leaves the program time to reach its Halt.
    sim.RunUntil(Ms(100000));
    EXPECT_EQ(times, (std::vector<Micros>{0, Ms(1), Ms(125), Ms(65525)}));
}

TEST(Random, StaysBelowItsRangeAndCoversIt) {
    Simulation sim(NoDrawingCost());
    std::vector<int> counts(10);
    bool inRange = true;
    StartProgram(sim, [&] {
        for (int i = 0; i < 100000; ++i) {
            Word r = Random(10);
            inRange = inRange && r < 10;
            // The range test guards the vector as well: a bad draw must show up in inRange, not as
            // a write past the ten counters.
            if (r < 10) ++counts[r];
        }
        // A range of zero has no value below it; the rule is that the answer is then 0.
        inRange = inRange && Random(0) == 0;
        Halt(0);
    });
    sim.RunUntil(Ms(10));
    EXPECT_TRUE(inRange);
    // 100000 draws over ten values give 10000 each on average. The standard deviation is about 95,
    // so a margin of 500 is over five of them and an even generator hardly ever misses it.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST(Random, ReseedFromTheClockRepeatsForTheSameTimeOfDay) {
    // Each call builds a simulation of its own, so the two sequences compared share no generator
    // state beyond what the time of day gives them. The time goes into the options because the
    // machine takes it at its start.
    auto sequence = [](Micros timeOfDay) {
        SimOptions o = NoDrawingCost();
        o.machine.startTimeOfDay = timeOfDay;
        Simulation sim(o);
        std::vector<Word> out;
        StartProgram(sim, [&] {
            Randomize();
            for (int i = 0; i < 5; ++i) out.push_back(Random(490));
            Halt(0);
        });
        sim.RunUntil(Ms(10));
        return out;
    };
    // The ull suffix makes the product 64 bits wide: 32400000000 microseconds would overflow a
    // 32-bit int.
    constexpr Micros nineOClock = 9ull * 3600 * 1000000;
    EXPECT_EQ(sequence(nineOClock), sequence(nineOClock));
    EXPECT_NE(sequence(nineOClock), sequence(nineOClock + Ms(10)));
}

struct HaltCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table below can't capture anything.
    void (*body)();
    int code;
    const char* console;  // nullptr: the run-time error line of `code`
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HaltCase. Without it a failure would show the case as raw bytes.
void PrintTo(const HaltCase& c, std::ostream* os) { *os << c.name; }

class Halts : public ::testing::TestWithParam<HaltCase> {};

TEST_P(Halts, EndTheProgramWithTheirCodeAndLine) {
    Simulation sim(NoDrawingCost());
    StartProgram(sim, GetParam().body);
    sim.RunUntil(Ms(10));
    EXPECT_EQ(sim.ExitCode(), GetParam().code);
    if (GetParam().console) {
        EXPECT_EQ(sim.ConsoleText(), GetParam().console);
    } else {
        EXPECT_TRUE(IsRunErrorLine(sim.ConsoleText(), GetParam().code)) << sim.ConsoleText();
    }
}

// The last argument turns each name into part of the test's name, so names must be unique and free
// of spaces or punctuation. 3e9 is chosen because it lies above 2147483647, the largest 32-bit
// signed integer.
INSTANTIATE_TEST_SUITE_P(
    RunTime, Halts,
    ::testing::Values(HaltCase{"Halt", [] { Halt(3); }, 3, ""},
                      HaltCase{"HeapExhausted",
                               [] {
                                   // Nothing is freed and the loop has no exit, so the program
                                   // ends when a request can't be met.
                                   for (;;) GetMem(60000);
                               },
                               203, nullptr},
                      HaltCase{"RunErrorDivision", [] { RunError(200); }, 200, nullptr},
                      HaltCase{"RealOutOfIntegerRange", [] { Trunc(3e9); }, 207, nullptr},
                      HaltCase{"TextBeforeHalt",
                               [] {
                                   // Write leaves the line open, so the number that follows lands
                                   // on the same line: "LASERS LEFT:-30".
                                   Write("LASERS LEFT:");
                                   WriteLn(IntToStr(-30));
                                   WriteLn(IntToStr(0));
                                   Halt(0);
                               },
                               0, "LASERS LEFT:-30\n0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr char RunErrorChild[] = "VORN_RUN_ERROR_CHILD";

// The other half of the test below, in a process of its own: prints the line of a full heap.
TEST(RunErrorLine, ChildPrintsTheLineOfAFullHeap) {
    // Just the variable's presence counts, not its value. An ordinary run of the suite skips this
    // half.
    if (!std::getenv(RunErrorChild)) GTEST_SKIP() << "run as a child by NamesOnePlaceInEveryRun";
    Simulation sim(NoDrawingCost());
    StartProgram(sim, [] {
        for (;;) GetMem(60000);
    });
    sim.RunUntil(Ms(10));
    // Passes the simulated console on to the real standard output, which the parent test reads
    // through its pipe.
    std::printf("%s", sim.ConsoleText().c_str());
}

// The system loads the program at another address every run; the line must not change with it.
TEST(RunErrorLine, NamesOnePlaceInEveryRun) {
    // Starts this same executable again through the shell, with the variable set for that one
    // command, and returns the error line it prints. /proc/self/exe ties the test to Linux.
    auto childLine = [] {
        const std::string command = std::string(RunErrorChild) + "=1 " +
                                    std::filesystem::read_symlink("/proc/self/exe").string() +
                                    " --gtest_brief=1"
                                    " --gtest_filter=RunErrorLine.ChildPrintsTheLineOfAFullHeap";
        FILE* child = popen(command.c_str(), "r");
        std::string out;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, child)) {
            // The child's output also carries GoogleTest's own lines; matching the start of the
            // line drops them.
            if (std::string(buffer).rfind("Runtime error ", 0) == 0) out = buffer;
        }
        pclose(child);
        return out;
    };
    const std::string first = childLine();
    // Checks the form first, since runs that all printed nothing would also be equal to each
    // other.
    EXPECT_TRUE(IsRunErrorLine(first, 203)) << first;
    for (int run = 0; run < 3; ++run) EXPECT_EQ(childLine(), first);
}

TEST(Console, AFailedWriteEndsWithItsInputOutputError) {
    Simulation sim(NoDrawingCost());
    // Set before the program starts, so that its very first write fails.
    sim.FailConsoleWith(101);
    bool wroteOn = false;
    StartProgram(sim, [&] {
        WriteLn("CGA: Invalid device driver file (CGA)");
        wroteOn = true;
        // Must not be reached: an exit code of 1 instead of 101 would show that the program
        // carried on after the failure.
        Halt(1);
    });
    sim.RunUntil(Ms(10));
    EXPECT_FALSE(wroteOn);
    EXPECT_EQ(sim.ExitCode(), 101);
    EXPECT_TRUE(IsRunErrorLine(sim.ConsoleText(), 101)) << sim.ConsoleText();
}

TEST(Reals, TruncateTowardsZeroAndRoundHalvesAway) {
    Simulation sim(NoDrawingCost());
    std::vector<LongInt> got;
    StartProgram(sim, [&] {
        // -0.5 gives 0 and 49.99 gives 49, so the fraction is dropped on both sides of zero.
        // 2147483647.0 is the largest value that still fits.
        for (Real x : {-50.0, -0.5, 2.5, -2.5, 49.99, 2147483647.0}) got.push_back(Trunc(x));
        // 2.5 must give 3 and -2.5 must give -3; rounding halves to the even neighbour would give
        // 2 and -2.
        for (Real x : {2.5, -2.5, 0.49, -1.5}) got.push_back(Round(x));
        Halt(0);
    });
    sim.RunUntil(Ms(10));
    EXPECT_EQ(got, (std::vector<LongInt>{-50, 0, 2, -2, 49, 2147483647, 3, -3, 0, -2}));
}

TEST(Speaker, IgnoresFrequenciesUpTo18AndTunesByTheTimerDivisor) {
    Simulation sim(NoDrawingCost());
    StartProgram(sim, [] {
        Sound(1535);
        // 1193181 / 18 is 66287, too large for the timer's 16-bit divisor, while 19 would give
        // 62799 and fit.
        Sound(18);
        Sound(0);
        NoSound();
        Halt(0);
    });
    sim.RunUntil(Ms(10));
    // One tone and one off: the calls with 18 and 0 leave no event. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(sim.Sounds().size(), 2u);
    EXPECT_EQ(sim.Sounds()[0].kind, SoundEvent::Kind::SpeakerTone);
    // Integer division drops the remainder: 1193181 / 1535 gives 777.
    EXPECT_EQ(sim.Sounds()[0].divisor, 1193181 / 1535);
    EXPECT_EQ(sim.Sounds()[1].kind, SoundEvent::Kind::SpeakerOff);
}

// The run time's tone is the PC's: timer channel 2 set through its command port, the divisor low
// byte first, then port B's gate and data bits; a tone while one sounds retunes it.
TEST(Speaker, TheRunTimeProgramsTheTimerAndPortB) {
    Simulation sim(NoDrawingCost());
    // Must come before the program runs, or the first tone's writes would be missing from the log.
    sim.RecordPorts();
    StartProgram(sim, [] {
        Sound(440);   // divisor 2711 = 0x0A97
        Sound(1000);  // 1193 = 0x04A9
        NoSound();
        Halt(0);
    });
    sim.RunUntil(Ms(10));
    std::vector<std::pair<int, int>> writes;
    // Reads and other ports are left out, and port 0x61 is cut to its two speaker bits, so its
    // remaining bits can't upset the comparison.
    for (const PortAccess& a : sim.PortLog())
        if (a.write && (a.port == 0x42 || a.port == 0x43 || a.port == 0x61))
            writes.emplace_back(a.port, a.value & (a.port == 0x61 ? 0x03 : 0xFF));
    // Four writes for each Sound and a single one for NoSound, nine in all. The order is part of
    // the check.
    const std::vector<std::pair<int, int>> expected = {{0x43, 0xB6}, {0x42, 0x97}, {0x42, 0x0A},
                                                       {0x61, 0x03}, {0x43, 0xB6}, {0x42, 0xA9},
                                                       {0x42, 0x04}, {0x61, 0x03}, {0x61, 0x00}};
    EXPECT_EQ(writes, expected);
    ASSERT_EQ(sim.Sounds().size(), 3u);  // on, retuned, off
    EXPECT_EQ(sim.Sounds()[0].divisor, 0x0A97);
    EXPECT_EQ(sim.Sounds()[1].divisor, 0x04A9);
    EXPECT_EQ(sim.Sounds()[2].kind, SoundEvent::Kind::SpeakerOff);
}

// A program that drives the ports itself is heard as well: the speaker is a device on the bus.
TEST(Speaker, SoundsFromItsPortsAlone) {
    Simulation sim(NoDrawingCost());
    StartProgram(sim, [] {
        // Reading the port first keeps its other bits as they were.
        PortOut(0x61, PortIn(0x61) | 0x03);  // gate on before a divisor: silent
        PortOut(0x43, 0xB6);
        PortOut(0x42, 0x34);
        PortOut(0x42, 0x12);  // the tone starts as the divisor is complete
        Delay(5);
        // Clears bit 0 and leaves the data bit set, so closing the gate must be enough to end the
        // tone.
        PortOut(0x61, PortIn(0x61) & 0xFE);  // the gate alone off: silent
        Halt(0);
    });
    sim.RunUntil(Ms(10));
    ASSERT_EQ(sim.Sounds().size(), 2u);
    EXPECT_EQ(sim.Sounds()[0].kind, SoundEvent::Kind::SpeakerTone);
    EXPECT_EQ(sim.Sounds()[0].divisor, 0x1234);
    EXPECT_EQ(sim.Sounds()[1].kind, SoundEvent::Kind::SpeakerOff);
    // The 5 ms run from the second divisor byte to the closing of the gate.
    EXPECT_EQ(sim.Sounds()[1].time - sim.Sounds()[0].time, Ms(5));
}

}  // namespace
