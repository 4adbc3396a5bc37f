// SPDX-License-Identifier: GPL-2.0-or-later
// What every real run of the launcher with the game beside it must show.
#pragma once
#include <gtest/gtest.h>

#include "launcher/TestProcess.h"

// The launcher ended with 0 and said nothing, before the game it started had finished.
inline void ExpectReturnedBeforeTheGameEnded(const testprocess::Result& run, bool doneAtReturn) {
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(doneAtReturn) << "the launcher waited " << run.elapsed.count()
                               << " ms, for the game to end";
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}
