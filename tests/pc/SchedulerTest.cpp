// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's timed events: run at their times in order, and taken back when cancelled.
#include <gtest/gtest.h>

#include <string>

#include "pc/Scheduler.h"

namespace {

TEST(Scheduler, RunsEventsAtTheirTimesInOrderAndSkipsCancelledOnes) {
    Scheduler s;
    std::string ran;
    auto note = [&](char c) { return [&ran, &s, c] { ran += c + std::to_string(s.Now()); }; };
    s.At(30, note('c'));
    Scheduler::EventId dropped = s.At(20, note('x'));
    s.At(10, note('a'));
    s.At(10, note('b'));  // same time: in the order set
    s.Cancel(dropped);
    EXPECT_EQ(s.NextEventTime(), 10u);
    s.AdvanceTo(25);
    EXPECT_EQ(ran, "a10b10");
    EXPECT_EQ(s.Now(), 25u);
    EXPECT_EQ(s.NextEventTime(), 30u);
    s.AdvanceTo(100);
    EXPECT_EQ(ran, "a10b10c30");
    EXPECT_EQ(s.NextEventTime(), Forever);
}

TEST(Scheduler, AnEventSetForThePastRunsInTheSameAdvanceAndCancellingARunEventIsHarmless) {
    Scheduler s;
    int later = 0;
    Scheduler::EventId first =
        s.At(10, [&] { s.At(5, [&] { later = static_cast<int>(s.Now()); }); });
    Scheduler::EventId other = s.At(50, [&] { later = -1; });
    s.AdvanceTo(20);
    EXPECT_EQ(later, 10);  // late events run at once, at the present
    s.Cancel(first);       // ran already: nothing to take back, and nothing else taken
    s.Cancel(Scheduler::EventId{});
    s.AdvanceTo(60);
    EXPECT_EQ(later, -1);
    s.Cancel(other);
}

}  // namespace
