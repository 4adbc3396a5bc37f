// SPDX-License-Identifier: GPL-2.0-or-later
// How the PC is put together: which devices answer on its ports, built from its options.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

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
        sim.Pc().PressKey(keys::Esc, 0);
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
    pc.PressKey(keys::Esc, Ms(3));     // stamped in the past: at the present
    pc.ReleaseKey(keys::Esc, Ms(20));  // stamped ahead: at its time
    pc.PressKey(keys::A, Ms(30));
    pc.ReleaseAllKeys(Ms(40));
    EXPECT_TRUE(seen.empty());  // nothing happens before time passes
    pc.AdvanceTo(Ms(50));
    const std::vector<std::pair<Micros, std::uint8_t>> expected = {
        {Ms(10), 0x01}, {Ms(20), 0x81}, {Ms(30), 0x1E}, {Ms(40), 0x9E}};
    EXPECT_EQ(seen, expected);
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
