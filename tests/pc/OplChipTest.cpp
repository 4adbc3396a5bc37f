// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated OPL2's port side: its timers and status byte on machine time, and the register
// writes it passes on to the sound renderer.
#include <gtest/gtest.h>

#include <vector>

#include "pc/OplChip.h"

namespace {

constexpr std::uint8_t Idle = 0x06;         // no flag: just the OPL2's low bits
constexpr std::uint8_t Timer1Fired = 0xC6;  // request and timer 1
constexpr std::uint8_t Timer2Fired = 0xA6;  // request and timer 2
constexpr std::uint8_t BothFired = 0xE6;

struct Recorder final : SoundSink {
    void Emit(const SoundEvent& e) override { events.push_back(e); }
    std::vector<SoundEvent> events;
};

struct Bench {
    Scheduler clock;
    PortBus ports;
    Recorder sink;
    OplChip chip{clock, ports, sink};

    void Write(std::uint8_t reg, std::uint8_t value) {
        ports.Out(OplAddressPort, reg);
        ports.Out(OplDataPort, value);
    }
};

// At machine time `at`: a register write, or (reg < 0) a status read that must give `value`.
struct Step {
    Micros at;
    int reg;
    std::uint8_t value;
};
constexpr int Status = -1;

struct Case {
    const char* name;
    std::vector<Step> steps;
};

void Play(const Case& c) {
    Bench b;
    for (const Step& s : c.steps) {
        b.clock.AdvanceTo(s.at);
        if (s.reg == Status)
            EXPECT_EQ(b.ports.In(OplAddressPort), s.value) << c.name << " at " << s.at;
        else
            b.Write(static_cast<std::uint8_t>(s.reg), s.value);
    }
}

TEST(OplChip, TimersRaiseTheirFlagsOnTime) {
    const Case cases[] = {
        {"fresh chip", {{0, Status, Idle}, {100000, Status, Idle}}},
        {"timer 1 from 0xFF: one 80 us step",
         {{0, 2, 0xFF}, {0, 4, 0x01}, {79, Status, Idle}, {80, Status, Timer1Fired}}},
        {"timer 2 from 0xFF: one 320 us step",
         {{0, 3, 0xFF}, {0, 4, 0x02}, {319, Status, Idle}, {320, Status, Timer2Fired}}},
        {"timer 1 from 0xFE",
         {{0, 2, 0xFE}, {0, 4, 0x01}, {159, Status, Idle}, {160, Status, Timer1Fired}}},
        {"timer 1 from 0x00: 256 steps",
         {{0, 2, 0x00}, {0, 4, 0x01}, {20479, Status, Idle}, {20480, Status, Timer1Fired}}},
        {"timer 2 from 0x80",
         {{0, 3, 0x80}, {0, 4, 0x02}, {40959, Status, Idle}, {40960, Status, Timer2Fired}}},
        {"both",
         {{0, 2, 0xFF},
          {0, 3, 0xFF},
          {0, 4, 0x03},
          {80, Status, Timer1Fired},
          {320, Status, BothFired}}},
        {"counting starts at the start, not at the preset",
         {{0, 2, 0xFF}, {500, 4, 0x01}, {579, Status, Idle}, {580, Status, Timer1Fired}}},
        {"not started", {{0, 2, 0xFF}, {0, 3, 0xFF}, {100000, Status, Idle}}},
        {"stopped before it overflows",
         {{0, 2, 0xFE}, {0, 4, 0x01}, {100, 4, 0x00}, {100000, Status, Idle}}},
        {"a flag stays after its timer stops",
         {{0, 2, 0xFF}, {0, 4, 0x01}, {100, 4, 0x00}, {100000, Status, Timer1Fired}}},
    };
    for (const Case& c : cases) Play(c);
}

TEST(OplChip, TimerControlMasksResetsAndReloads) {
    const Case cases[] = {
        {"timer 1 masked", {{0, 2, 0xFF}, {0, 4, 0x41}, {100000, Status, Idle}}},
        {"timer 2 masked", {{0, 3, 0xFF}, {0, 4, 0x22}, {100000, Status, Idle}}},
        {"the detection's start: timer 2 masked, timer 1 running",
         {{0, 2, 0xFF}, {0, 4, 0x21}, {1000, Status, Timer1Fired}}},
        {"masking takes a raised flag away",
         {{0, 2, 0xFF}, {0, 4, 0x01}, {100, 4, 0x41}, {100, Status, Idle}}},
        {"the reset clears the flags and leaves the timer counting from its preset",
         {{0, 2, 0xFE},
          {0, 4, 0x01},
          {170, 4, 0x80},
          {170, Status, Idle},
          {319, Status, Idle},
          {320, Status, Timer1Fired}}},
        {"the reset's other bits start nothing",
         {{0, 2, 0xFF}, {0, 4, 0x83}, {100000, Status, Idle}}},
        {"the reset's other bits neither stop nor mask",
         {{0, 2, 0xFF}, {0, 4, 0x01}, {40, 4, 0xC0}, {80, Status, Timer1Fired}}},
        {"many overflows unseen keep the preset's beat",
         {{0, 2, 0xFE},
          {0, 4, 0x01},
          {1000, 4, 0x80},
          {1119, Status, Idle},
          {1120, Status, Timer1Fired}}},
        {"a new preset is taken at the next overflow",
         {{0, 2, 0xFF},
          {0, 4, 0x01},
          {40, 2, 0xFE},
          {80, 4, 0x80},
          {80, Status, Idle},
          {239, Status, Idle},
          {240, Status, Timer1Fired}}},
        {"restarting a running timer keeps its count",
         {{0, 2, 0xFE}, {0, 4, 0x01}, {100, 4, 0x01}, {160, Status, Timer1Fired}}},
        {"the detection's sequence",
         {{0, 4, 0x60},
          {0, 4, 0x80},
          {0, Status, Idle},
          {0, 2, 0xFF},
          {0, 4, 0x21},
          {1000, Status, Timer1Fired},
          {1000, 4, 0x60},
          {1000, 4, 0x80},
          {100000, Status, Idle}}},
    };
    for (const Case& c : cases) Play(c);
}

TEST(OplChip, PassesEachRegisterWriteOnStampedAndLeavesTheBusWhenGone) {
    PortBus ports;
    Scheduler clock;
    Recorder sink;
    {
        OplChip chip(clock, ports, sink);
        ports.Out(OplAddressPort, 0xA8);
        clock.AdvanceTo(250);
        ports.Out(OplDataPort, 0x0C);
        ports.Out(OplDataPort, 0x0D);  // the latched register again
        ports.Out(OplAddressPort, 0xB8);
        ports.Out(OplAddressPort, 0x04);  // only the last register number counts
        clock.AdvanceTo(900);
        ports.Out(OplDataPort, 0x21);
        EXPECT_EQ(ports.In(OplDataPort), PortBus::OpenBus);
    }
    struct Expected {
        Micros time;
        std::uint8_t reg, value;
    };
    const Expected expected[] = {{250, 0xA8, 0x0C}, {250, 0xA8, 0x0D}, {900, 0x04, 0x21}};
    ASSERT_EQ(sink.events.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(sink.events[i].kind, SoundEvent::Kind::OplWrite) << i;
        EXPECT_EQ(sink.events[i].time, expected[i].time) << i;
        EXPECT_EQ(sink.events[i].reg, expected[i].reg) << i;
        EXPECT_EQ(sink.events[i].value, expected[i].value) << i;
    }
    EXPECT_EQ(ports.In(OplAddressPort), PortBus::OpenBus);
}

}  // namespace
