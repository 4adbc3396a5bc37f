// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard as the game sees it: bytes at port 0x60 and keys in the BIOS buffer.
#include <gtest/gtest.h>

#include <vector>

#include "support/TestProgram.h"
#include "dos/System.h"

using namespace testing_support;

namespace {

struct ByteCase {
    const char* name;
    PcKey key;
    std::vector<std::uint8_t> press, release;
};

void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }

class ScanBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ScanBytes, PressAndReleaseSendSetOneBytesOneAMillisecond) {
    const ByteCase& c = GetParam();
    Scheduler clock;
    PortBus ports;
    Keyboard kb(clock, ports);
    std::vector<std::pair<Micros, std::uint8_t>> seen;
    kb.OnByte([&](std::uint8_t b) { seen.emplace_back(clock.Now(), b); });
    kb.Press(c.key);
    clock.AdvanceTo(Ms(100));
    kb.Release(c.key);
    clock.AdvanceTo(Ms(200));

    std::vector<std::uint8_t> expected = c.press;
    expected.insert(expected.end(), c.release.begin(), c.release.end());
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].second, expected[i]) << i;
    // Bytes of one key follow each other over the serial line, not at once.
    if (c.press.size() == 2) {
        EXPECT_EQ(seen[1].first - seen[0].first, Micros{1000});  // a millisecond a byte
    }
    EXPECT_EQ(kb.DataPort(), expected.back());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScanBytes,
    ::testing::Values(ByteCase{"Esc", keys::Esc, {0x01}, {0x81}},
                      ByteCase{"Space", keys::Space, {0x39}, {0xB9}},
                      ByteCase{"CursorLeft", keys::Left, {0xE0, 0x4B}, {0xE0, 0xCB}},
                      ByteCase{"CursorRight", keys::Right, {0xE0, 0x4D}, {0xE0, 0xCD}},
                      ByteCase{"Keypad4", keys::Keypad4, {0x4B}, {0xCB}},
                      ByteCase{"Keypad6", keys::Keypad6, {0x4D}, {0xCD}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Typematic, HeldKeyRepeatsItsMakeCodeAfterTheDelayUntilReleased) {
    Scheduler clock;
    PortBus ports;
    Keyboard kb(clock, ports);
    std::vector<Micros> makes;
    kb.OnByte([&](std::uint8_t b) {
        if (b == keys::Space.make) makes.push_back(clock.Now());
    });
    kb.Press(keys::Space);
    clock.AdvanceTo(Ms(1000));
    kb.Release(keys::Space);
    clock.AdvanceTo(Ms(2000));
    // One press, then repeats from 500 ms on at 30 a second up to the release.
    ASSERT_GE(makes.size(), 2u);
    EXPECT_EQ(makes[1], Ms(500));
    EXPECT_EQ(makes[2] - makes[1], Micros{33333});
    EXPECT_EQ(makes.size(), 1u + 1u + 15u);  // 15 periods of 1/30 s fit in the 500 ms held on
    EXPECT_EQ(kb.DataPort(), 0xB9);
}

TEST(Typematic, PressingAnotherKeyStopsTheFirstOnesRepeat) {
    Scheduler clock;
    PortBus ports;
    Keyboard kb(clock, ports);
    int spaceMakes = 0;
    kb.OnByte([&](std::uint8_t b) { spaceMakes += b == keys::Space.make; });
    kb.Press(keys::Space);
    clock.AdvanceTo(Ms(100));
    kb.Press(keys::Keypad4);
    clock.AdvanceTo(Ms(3000));
    EXPECT_EQ(spaceMakes, 1);
    EXPECT_EQ(kb.DataPort(), keys::Keypad4.make);
}

TEST(Typematic, TheKeyPressedLastRepeatsEvenIfItWasAlreadyDown) {
    Scheduler clock;
    PortBus ports;
    Keyboard kb(clock, ports);
    kb.Press(keys::Space);
    kb.Press(keys::Keypad4);
    kb.Press(keys::Space);
    clock.AdvanceTo(Ms(3000));
    EXPECT_EQ(kb.DataPort(), keys::Space.make);
}

TEST(Keyboard, ReleaseAllSendsEveryHeldKeysBreakCode) {
    Scheduler clock;
    PortBus ports;
    Keyboard kb(clock, ports);
    std::vector<std::uint8_t> seen;
    kb.OnByte([&](std::uint8_t b) { seen.push_back(b); });
    kb.Press(keys::Space);
    kb.Press(keys::Right);
    clock.AdvanceTo(Ms(10));
    seen.clear();
    kb.ReleaseAll();
    clock.AdvanceTo(Ms(20));
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0xE0, 0xCD, 0xB9}));
    EXPECT_FALSE(kb.IsDown(keys::Space));
    EXPECT_FALSE(kb.IsDown(keys::Right));
}

// Keys far faster than the serial line carries them: the keyboard holds 16 bytes, sends its
// overrun code for the one that found it full and loses the rest until that code is sent.
struct FloodCase {
    const char* name;
    PcKey key;
    int taps;                         // press and release, all at the same moment
    std::vector<std::uint8_t> cycle;  // the bytes of one tap
};

void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }

class KeyFlood : public ::testing::TestWithParam<FloodCase> {};

TEST_P(KeyFlood, SixteenBytesThenTheOverrunCodeAndKeysWorkAgainAfter) {
    const FloodCase& c = GetParam();
    Scheduler clock;
    PortBus ports;
    Keyboard kb(clock, ports);
    std::vector<std::pair<Micros, std::uint8_t>> seen;
    kb.OnByte([&](std::uint8_t b) { seen.emplace_back(clock.Now(), b); });
    for (int i = 0; i < c.taps; ++i) {
        kb.Press(c.key);
        kb.Release(c.key);
    }
    clock.AdvanceTo(Ms(1000));

    std::vector<std::uint8_t> expected;
    while (expected.size() < 16) expected.push_back(c.cycle[expected.size() % c.cycle.size()]);
    expected.push_back(0xFF);  // the overrun code of scan code set 1
    std::vector<std::uint8_t> bytes;
    for (auto& [at, b] : seen) bytes.push_back(b);
    EXPECT_EQ(bytes, expected);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, Ms(16)) << "the flood kept the line busy";
    EXPECT_EQ(clock.NextEventTime(), Forever) << "something is still queued for the line";

    // The line is free again: the next key arrives at once.
    seen.clear();
    kb.Press(keys::Esc);
    clock.AdvanceTo(Ms(1001));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second, keys::Esc.make);
}

INSTANTIATE_TEST_SUITE_P(
    Floods, KeyFlood,
    ::testing::Values(FloodCase{"ThousandsOfSpaceTaps", keys::Space, 5000, {0x39, 0xB9}},
                      FloodCase{
                          "ThousandsOfCursorTaps", keys::Right, 5000, {0xE0, 0x4D, 0xE0, 0xCD}},
                      FloodCase{"JustOverTheBuffer", keys::Space, 9, {0x39, 0xB9}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyFloodOnThePc, TheOverrunCodeEndsNoHeldKeyAndTheBiosTakesWhatCameThrough) {
    Simulation sim(NoDrawingCost());
    int typed = -1, typedLater = -1;
    std::uint8_t port = 0;
    StartProgram(sim, [&] {
        Delay(100);
        typed = 0;
        while (KeyPressed()) typed += ReadKey() == ' ';
        port = PortIn(0x60);
        Delay(2000);
        typedLater = KeyPressed();
        Delay(100);
    });
    for (int i = 0; i < 3000; ++i) {
        sim.Press(keys::Space, Ms(10));
        sim.Release(keys::Space, Ms(10));
    }
    sim.Tap(keys::Esc, Ms(1500));
    sim.RunUntil(Ms(2150));
    EXPECT_EQ(typed, 8);  // 16 bytes: eight presses and releases
    EXPECT_EQ(port, 0xFF);
    EXPECT_EQ(typedLater, 1) << "Esc after the flood was not typed";
    sim.RunFor(Ms(200));
    EXPECT_TRUE(sim.Halted());
}

// The BIOS handler fed with a keyboard's bytes.
struct BiosCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<BiosKey> keys;
};

void PrintTo(const BiosCase& c, std::ostream* os) { *os << c.name; }

class BiosKeys : public ::testing::TestWithParam<BiosCase> {};

TEST_P(BiosKeys, TranslateThroughTheUsLayout) {
    BiosKeyboard bios;
    for (std::uint8_t b : GetParam().bytes) bios.OnByte(b);
    std::vector<BiosKey> got;
    while (auto k = bios.Take()) got.push_back(*k);
    ASSERT_EQ(got.size(), GetParam().keys.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].character, GetParam().keys[i].character) << i;
        EXPECT_EQ(got[i].scan, GetParam().keys[i].scan) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layout, BiosKeys,
    ::testing::Values(
        BiosCase{"Letter", {0x1E, 0x9E}, {{'a', 0x1E}}},
        BiosCase{"ShiftedLetter", {0x2A, 0x1E, 0x9E, 0xAA}, {{'A', 0x1E}}},
        BiosCase{"PipeIsShiftBackslash", {0x2A, 0x2B, 0xAB, 0xAA}, {{'|', 0x2B}}},
        BiosCase{"Backslash", {0x2B, 0xAB}, {{'\\', 0x2B}}},
        BiosCase{"CursorArrowHasNoCharacter", {0xE0, 0x4B, 0xE0, 0xCB}, {{0, 0x4B}}},
        BiosCase{"KeypadArrowHasNoCharacter", {0x4D, 0xCD}, {{0, 0x4D}}},
        BiosCase{"SpaceAndEsc", {0x39, 0xB9, 0x01, 0x81}, {{' ', 0x39}, {27, 0x01}}},
        BiosCase{"FunctionKey", {0x3B, 0xBB}, {{0, 0x3B}}},
        BiosCase{"CtrlLetter", {0x1D, 0x2E, 0xAE, 0x9D}, {{3, 0x2E}}},
        BiosCase{"AltLetterHasNoCharacter", {0x38, 0x1E, 0x9E, 0xB8}, {{0, 0x1E}}},
        BiosCase{"LockKeysStoreNothing", {0x45, 0xC5, 0x46, 0xC6, 0x3A, 0xBA}, {}},
        BiosCase{"PrintScreenStoresNothing", {0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA}, {}},
        BiosCase{"StandardReadDropsF11AndF12", {0x57, 0xD7, 0x1E, 0x9E, 0x58, 0xD8}, {{'a', 0x1E}}},
        BiosCase{"RepeatedMakeIsTypedAgain",
                 {0x1E, 0x1E, 0x1E, 0x9E},
                 {{'a', 0x1E}, {'a', 0x1E}, {'a', 0x1E}}},
        BiosCase{"ReleasedShiftNoLongerShifts", {0x2A, 0xAA, 0x1E}, {{'a', 0x1E}}},
        BiosCase{"FakeShiftOfCursorBlockIsIgnored", {0xE0, 0x2A, 0x1E}, {{'a', 0x1E}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BiosBuffer, HoldsFifteenKeysAndDropsTheRest) {
    BiosKeyboard bios;
    for (int i = 0; i < 20; ++i) bios.OnByte(static_cast<std::uint8_t>(0x10 + i % 10));
    int n = 0;
    std::uint8_t firstScan = 0;
    while (auto k = bios.Take()) {
        if (n == 0) firstScan = k->scan;
        ++n;
    }
    EXPECT_EQ(n, 15);            // sixteen slots, one always free
    EXPECT_EQ(firstScan, 0x10);  // the oldest keys stay, the newest are lost
}

TEST(BiosBuffer, CtrlBreakFlagsAndLeavesAnEmptyKey) {
    BiosKeyboard bios;
    for (std::uint8_t b : {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}) bios.OnByte(b);
    EXPECT_TRUE(bios.HasKey());
    EXPECT_TRUE(bios.TakeBreak());
    EXPECT_FALSE(bios.TakeBreak());
    // Break without Ctrl is no break.
    BiosKeyboard plain;
    for (std::uint8_t b : {0xE0, 0x46, 0xE0, 0xC6}) plain.OnByte(b);
    EXPECT_FALSE(plain.TakeBreak());
}

}  // namespace
