// SPDX-License-Identifier: GPL-2.0-or-later
// How the PC is put together: which devices answer on its ports, built from its options.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dos/System.h"
#include "support/TestProgram.h"

using namespace testing_support;

namespace {

TEST(Machine, ThePlayersPcHasItsFmCardAndAPcWithoutOneReadsTheEmptyBus) {
    struct Case {
        const char* name;
        SimOptions options;
        std::uint8_t fmStatus;
    };
    const Case cases[] = {{"player's PC", SimOptions{}, 0x06}, {"no card", SpeakerPc(), 0xFF}};
    for (const Case& c : cases) {
        Simulation sim(c.options);
        PortBus& ports = sim.Pc().Ports();
        EXPECT_EQ(ports.In(0x388), c.fmStatus) << c.name;
        sim.Pc().ChangeKey(KeyChange::Press(keys::Esc), 0);
        sim.Pc().AdvanceTo(Ms(5));
        EXPECT_EQ(ports.In(0x60), keys::Esc.make) << c.name;  // the keyboard controller
    }
}

TEST(Machine, KeyChangesHappenAtTheirStampsAndNeverBeforeThePresent) {
    Simulation sim;
    Machine& pc = sim.Pc();
    std::vector<std::pair<Micros, std::uint8_t>> seen;
    pc.WatchKeyBytes([&](Micros at, std::uint8_t byte) { seen.emplace_back(at, byte); });
    pc.AdvanceTo(Ms(10));
    pc.ChangeKey(KeyChange::Press(keys::Esc), Ms(3));     // stamped in the past: at the present
    pc.ChangeKey(KeyChange::Release(keys::Esc), Ms(20));  // stamped ahead: at its time
    pc.ChangeKey(KeyChange::Press(keys::A), Ms(30));
    pc.ChangeKey(KeyChange::ReleaseAll(), Ms(40));
    // The one due already happened at once; the others wait for their times.
    EXPECT_EQ(seen, (std::vector<std::pair<Micros, std::uint8_t>>{{Ms(10), 0x01}}));
    pc.AdvanceTo(Ms(50));
    const std::vector<std::pair<Micros, std::uint8_t>> expected = {
        {Ms(10), 0x01}, {Ms(20), 0x81}, {Ms(30), 0x1E}, {Ms(40), 0x9E}};
    EXPECT_EQ(seen, expected);
}

// A recording keeps each byte at the time it reached port 0x60, and its replay delivers it then,
// before the program goes on at that time. So must the PC: a key pressed at the present (the
// host stamps what it cannot place later so) is at the port before the program reads it there.
TEST(Machine, AKeyPressedAtThePresentIsAtThePortForTheProgramsNextRead) {
    Simulation sim(NoDrawingCost());
    Micros waitEnds = 0, readAt = 0;
    std::uint8_t read = 0;
    StartProgram(sim, [&] {
        waitEnds = Machine::Current().Now() + Ms(10);
        Delay(10);
        readAt = Machine::Current().Now();
        read = PortIn(0x60);
        Halt(0);
    });
    sim.RunUntil([&] { return waitEnds > 0; }, Ms(1000));
    sim.RunUntil(waitEnds);  // the program stands at the end of its wait
    sim.Press(keys::Esc, sim.Now());
    sim.RunUntil(waitEnds + Ms(100));
    EXPECT_EQ(readAt, waitEnds);
    EXPECT_EQ(read, keys::Esc.make);
}

// The other side of it: where the program has run already (it read the port and then began a
// wait), a key taken then comes a microsecond later, after the read, so that its recorded time
// tells the replay which reads saw it. Drawing's end is a time the program has not run at yet.
TEST(Machine, AKeyTakenWhereTheProgramHasReadThePortComesAfterThatRead) {
    Simulation sim(NoDrawingCost());
    Micros readAt = 0;
    std::uint8_t first = 0, second = 0;
    std::vector<std::pair<Micros, std::uint8_t>> seen;
    sim.Pc().WatchKeyBytes([&](Micros at, std::uint8_t byte) { seen.emplace_back(at, byte); });
    StartProgram(sim, [&] {
        Delay(10);
        readAt = Machine::Current().Now();
        first = PortIn(0x60);
        Delay(10);
        second = PortIn(0x60);
        Halt(0);
    });
    // Stops as the second wait begins, at the time of the first read.
    ASSERT_TRUE(sim.RunUntil([&] { return readAt > 0; }, Ms(1000)));
    ASSERT_EQ(sim.Now(), readAt);
    EXPECT_EQ(sim.Pc().EarliestInput(), readAt + 1);
    sim.Press(keys::Esc, sim.Now());
    sim.RunUntil(Ms(100));
    EXPECT_EQ(first, 0x00);
    EXPECT_EQ(second, keys::Esc.make);
    EXPECT_EQ(seen, (std::vector<std::pair<Micros, std::uint8_t>>{{readAt + 1, 0x01}}));
}

TEST(PortBus, AClaimHoldsItsPortUntilItGoesAndASecondClaimIsRefused) {
    PortBus bus;
    {
        PortClaim held = bus.Claim(
            0x60, [] { return std::uint8_t{0x2A}; }, nullptr);
        EXPECT_THROW((void)bus.Claim(0x60, nullptr, nullptr), std::logic_error);
        PortClaim moved = std::move(held);
        EXPECT_EQ(bus.In(0x60), 0x2A);
    }
    EXPECT_EQ(bus.In(0x60), PortBus::OpenBus);
    PortClaim again = bus.Claim(0x60, nullptr, nullptr);  // free again
    EXPECT_EQ(bus.In(0x60), PortBus::OpenBus);
}

}  // namespace
