// SPDX-License-Identifier: GPL-2.0-or-later
// The game's tone as heard from the FM chip: the stamped register writes through the same
// renderer and voices as the host plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/units/GameIO.h"
#include "game/units/OplSound.h"
#include "dos/System.h"
#include "render/sound/OfflineRender.h"
#include "support/TestProgram.h"

using namespace testing_support;

namespace {

constexpr Word ToneHz = 200;
constexpr Word TonePauses = 5;  // 125 ms
constexpr Micros ToneLength = Ms(125);
constexpr Micros Rendered = Ms(1500);
constexpr int OddBlockFrames = 37;  // the samples must not depend on how blocks fall
constexpr double SamplesPerMs = OfflineSampleRate / 1000.0;

struct Heard {
    std::vector<float> samples;
    std::size_t toneOn;  // the sample of ToneOn's machine time
};

// A 200 Hz tone of 5 pauses, `pausesBefore` after the sound unit's start-up, rendered.
Heard PlayTone(bool chip, Word pausesBefore = 0) {
    SimOptions options = NoDrawingCost();
    options.machine.fmCard = chip;
    Simulation sim(options);
    Micros toneOn = 0;
    StartProgram(sim, [&] {
        SoundInit();
        Pause(pausesBefore);
        toneOn = Machine::Current().Now();
        ToneOn(ToneHz);
        Pause(TonePauses);
        ToneOff();
        Pause(40);
        Halt(0);
    });
    sim.RunUntil(Rendered);
    EXPECT_EQ(OplPresent, chip);
    std::vector<float> samples = RenderOffline(sim.Sounds(), Rendered);
    EXPECT_EQ(RenderOffline(sim.Sounds(), Rendered, OfflineSampleRate, OddBlockFrames), samples);
    return {samples, static_cast<std::size_t>(toneOn * SamplesPerMs / 1000)};
}

std::size_t AtMs(double ms) { return static_cast<std::size_t>(ms * SamplesPerMs); }

double Peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double p = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i)
        p = std::max(p, double(std::fabs(s[i])));
    return p;
}

double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

// The pitch of a periodic stretch: the shortest lag at which the stretch matches itself
// (normalised autocorrelation above 0.9, at its local peak), refined between samples. FM
// tones carry strong harmonics, and the strongest of them need not be the fundamental.
double Fundamental(const std::vector<float>& s, std::size_t from, std::size_t to) {
    const int minLag = OfflineSampleRate / 2000, maxLag = OfflineSampleRate / 50;
    const std::size_t window = to - from - maxLag - 1;
    auto r = [&](int lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = from; i < from + window; ++i) {
            xy += double(s[i]) * s[i + lag];
            xx += double(s[i]) * s[i];
            yy += double(s[i + lag]) * s[i + lag];
        }
        return xy / std::sqrt(xx * yy);
    };
    for (int lag = minLag; lag < maxLag; ++lag) {
        double here = r(lag);
        if (here < 0.9) continue;
        double next = r(lag + 1);
        if (next > here) continue;
        double before = r(lag - 1);
        double shift = 0.5 * (before - next) / (before - 2 * here + next);
        return OfflineSampleRate / (lag + shift);
    }
    return 0;
}

TEST(FmTone, SoundsAt200HzFor125MsThenReleases) {
    Heard h = PlayTone(true);
    const std::vector<float>& s = h.samples;
    const double peak = Peak(s, 0, s.size());
    ASSERT_GT(peak, 0.1);

    // It starts with ToneOn (the attack is instant) and holds its level while the key is on.
    auto onset =
        std::find_if(s.begin(), s.end(), [&](float v) { return std::fabs(v) > 0.01 * peak; }) -
        s.begin();
    EXPECT_LE(std::size_t(onset) - h.toneOn, AtMs(0.5));
    for (double ms = 0; ms + 1 <= 124; ++ms)
        EXPECT_GT(Peak(s, h.toneOn + AtMs(ms), h.toneOn + AtMs(ms + 1)), 0.9 * peak) << ms << " ms";

    EXPECT_NEAR(Fundamental(s, h.toneOn + AtMs(10), h.toneOn + AtMs(110)), ToneHz, 0.01 * ToneHz);

    // The key-off also clears the block, so what releases is a slow swing, no longer the tone:
    // the tone is heard for as long as the waveform moves at audio rate.
    double held = 0;
    for (std::size_t i = h.toneOn + 1; i < h.toneOn + AtMs(100); ++i)
        held = std::max(held, double(std::fabs(s[i] - s[i - 1])));
    std::size_t lastMoving = 0;
    for (std::size_t i = h.toneOn + 1; i < s.size(); ++i)
        if (std::fabs(s[i] - s[i - 1]) > 0.5 * held) lastMoving = i;
    // Its steepest moments come twice a cycle, so the last of them lies within half a period
    // before the key-off.
    const double movedMs = double(lastMoving - h.toneOn) / SamplesPerMs;
    const double halfPeriodMs = 1000.0 / ToneHz / 2;
    EXPECT_GE(movedMs, ToneLength / 1000.0 - halfPeriodMs);
    EXPECT_LE(movedMs, ToneLength / 1000.0 + 1.0);

    // Release rate 7 takes the level down by 96 dB in about half a second: well after the
    // key-off the sound is still dying away, and then it is gone.
    std::size_t keyOff = h.toneOn + AtMs(ToneLength / 1000.0);
    std::size_t lastHeard = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > 0.01 * peak) lastHeard = i;
    EXPECT_GT(lastHeard, keyOff + AtMs(50));
    EXPECT_LT(lastHeard, keyOff + AtMs(500));
    // Gone means true zeros, as the speaker's silence: a sleeping chip costs nothing to play.
    for (std::size_t i = s.size() - AtMs(100); i < s.size(); ++i) ASSERT_EQ(s[i], 0.0f) << i;
}

TEST(FmTone, IsAsLoudAsTheSpeakersToneAlsoAfterASilence) {
    Heard fm = PlayTone(true, 20), speaker = PlayTone(false, 20);
    auto held = [](const Heard& h) {
        return Rms(h.samples, h.toneOn + AtMs(10), h.toneOn + AtMs(110));
    };
    EXPECT_NEAR(20 * std::log10(held(fm) / held(speaker)), 0, 1.0);  // dB
}

}  // namespace
