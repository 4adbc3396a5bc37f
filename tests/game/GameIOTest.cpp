// SPDX-License-Identifier: GPL-2.0-or-later
// Pause, Esc and the routing of tones.
#include <gtest/gtest.h>

#include "game/units/GameIO.h"
#include "game/units/OplSound.h"
#include "support/GameSession.h"

using namespace testing_support;

namespace {

TEST(Pause, WaitsCountTimes25MillisecondsInSixteenBits) {
    struct Case {
        Word count;
        Micros expected;
    };
    // The product wraps at 65536: 2621 * 25 = 65525 still fits, while 2622 * 25 = 65550 leaves 14.
    const Case cases[] = {{0, 0}, {5, Ms(125)}, {330, Ms(8250)}, {2621, Ms(65525)}, {2622, Ms(14)}};
    Simulation sim(NoDrawingCost());
    std::vector<Micros> got;
    StartProgram(sim, [&] {
        for (const Case& c : cases) {
            Micros before = Machine::Current().Now();
            Pause(c.count);
            got.push_back(Machine::Current().Now() - before);
        }
        Halt(0);
    });
    // The waits add up to 73914 ms, so the limit leaves room for the program to reach its Halt.
    sim.RunUntil(Ms(200000));
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], cases[i].expected) << cases[i].count;
}

// Exit code 9 shows that CheckEscape returned, 0 that it halted the program itself.
TEST(CheckEscape, HaltsWith0OnlyWhileEscIsTheLastByte) {
    struct Case {
        const char* name;
        std::vector<std::pair<PcKey, bool>> events;  // key, down
        bool halts;
    };
    // A release sends a byte too, so in the last case letting go of the space bar hides an Esc
    // that is still down.
    const Case cases[] = {
        {"held", {{keys::Esc, true}}, true},
        {"released", {{keys::Esc, true}, {keys::Esc, false}}, false},
        {"another key after", {{keys::Esc, true}, {keys::Space, true}}, false},
        {"another key released after",
         {{keys::Space, true}, {keys::Esc, true}, {keys::Space, false}},
         false},
    };
    for (const Case& c : cases) {
        Simulation sim(NoDrawingCost());
        // Events fall at 10, 20 and 30 ms, all before the check that follows the program's 100 ms
        // delay.
        Micros t = Ms(10);
        for (auto [key, down] : c.events) {
            down ? sim.Press(key, t) : sim.Release(key, t);
            t += Ms(10);
        }
        StartProgram(sim, [] {
            Delay(100);
            CheckEscape();
            Halt(9);
        });
        sim.RunUntil(Ms(1000));
        EXPECT_EQ(sim.ExitCode(), c.halts ? 0 : 9) << c.name;
    }
}

// Five calls leave three sound events: the reserved value adds none, whether or not a tone is
// sounding, and each ToneOff adds one, even in silence.
TEST(Tones, GoToTheSpeakerWithoutAChipAndTheReservedValueChangesNothing) {
    Simulation sim(SpeakerPc(NoDrawingCost()));
    StartProgram(sim, [] {
        SoundInit();
        ToneOn(1535);
        ToneOn(ReservedFrequency);  // the tone sounding goes on
        ToneOff();
        ToneOn(ReservedFrequency);
        ToneOff();  // harmless without a tone
        Halt(0);
    });
    sim.RunUntil(Ms(100));
    EXPECT_FALSE(OplPresent);
    // Enabled stays true without a chip; it is the missing presence that sends tones to the
    // speaker.
    EXPECT_TRUE(OplEnabled);
    ASSERT_EQ(sim.Sounds().size(), 3u);
    EXPECT_EQ(sim.Sounds()[0].kind, SoundEvent::Kind::SpeakerTone);
    EXPECT_EQ(sim.Sounds()[0].divisor, PitFrequency / 1535);
    EXPECT_EQ(sim.Sounds()[1].kind, SoundEvent::Kind::SpeakerOff);
    EXPECT_EQ(sim.Sounds()[2].kind, SoundEvent::Kind::SpeakerOff);
}

}  // namespace
