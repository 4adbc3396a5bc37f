// SPDX-License-Identifier: GPL-2.0-or-later
// Tones the speaker must not take, as heard: the game's ToneOn with 0x7FFF and with 18 Hz or
// less, rendered through the same renderer the host plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "game/units/GameIO.h"
#include "game/units/OplSound.h"
#include "frontends/sim/Simulation.h"
#include "render/sound/OfflineRender.h"
#include "support/TestProgram.h"
#include "dos/System.h"

using namespace testing_support;

namespace {

constexpr Micros Heard = Ms(1000);

std::vector<float> Rendered(std::function<void()> tones) {
    Simulation sim(NoDrawingCost());
    StartProgram(sim, [&] {
        OplPresent = false;  // the speaker, as when no chip answered
        OplEnabled = false;
        Pause(2);
        tones();
        Halt(0);
    });
    sim.RunUntil(Heard);
    return RenderOffline(sim.Sounds(), Heard);
}

TEST(IgnoredTones, LeaveASoundingToneAsItWas) {
    std::vector<float> plain = Rendered([] {
        ToneOn(1535);
        Pause(15);
        ToneOff();
    });
    for (Word ignored : {0x7FFF, 18, 1, 0}) {
        std::vector<float> s = Rendered([ignored] {
            ToneOn(1535);
            Pause(5);
            ToneOn(ignored);
            Pause(10);
            ToneOff();
        });
        EXPECT_EQ(s, plain) << ignored;
    }
    EXPECT_NE(plain, std::vector<float>(plain.size(), 0.0f));
}

TEST(IgnoredTones, AfterToneOffStaySilent) {
    for (Word ignored : {0x7FFF, 18, 1, 0}) {
        std::vector<float> s = Rendered([ignored] {
            ToneOn(1535);
            Pause(1);
            ToneOff();
            Pause(5);
            ToneOn(ignored);
            Pause(10);
        });
        // Only the first 25 ms sound, and they have died away after 60.
        float peak = 0;
        for (auto i = static_cast<std::size_t>(Ms(2 * 25 + 60) * OfflineSampleRate / 1000000);
             i < s.size(); ++i)
            peak = std::max(peak, std::abs(s[i]));
        EXPECT_LT(peak, 1e-3f) << ignored;
    }
}

}  // namespace
