// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's sound itself, rendered from stamped events as the host and the tools play it.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "pc/Speaker.h"
#include "frontends/sim/Simulation.h"
#include "render/sound/OfflineRender.h"
#include "render/sound/SoundRenderer.h"
#include "render/sound/StandardVoices.h"

namespace {

constexpr int Rate = OfflineSampleRate;
constexpr float Half = SpeakerGain / 2;

SoundEvent Tone(Micros at, std::uint16_t hz) {
    return {at, SoundEvent::Kind::SpeakerTone, static_cast<std::uint16_t>(PitFrequency / hz), 0, 0};
}
SoundEvent Off(Micros at) { return {at, SoundEvent::Kind::SpeakerOff, 0, 0, 0}; }

// Samples from the first to the last one above half the tone's level.
long SoundingSamples(const std::vector<float>& s) {
    long first = -1, last = -1;
    for (long i = 0; i < static_cast<long>(s.size()); ++i)
        if (std::abs(s[i]) > Half) {
            if (first < 0) first = i;
            last = i;
        }
    return first < 0 ? 0 : last - first + 1;
}

struct DurationCase {
    int blockFrames;
    int pauseUnits;  // of 25 ms
};

void PrintTo(const DurationCase& c, std::ostream* os) {
    *os << "blocks of " << c.blockFrames << ", Pause(" << c.pauseUnits << ")";
}

class ToneDuration : public ::testing::TestWithParam<DurationCase> {};

// 1535 Hz, the laser's first tone; the start falls between two samples.
TEST_P(ToneDuration, LastsItsTimeToOneSampleWhateverTheBlockSize) {
    const DurationCase c = GetParam();
    const Micros start = 100010, length = c.pauseUnits * Ms(25);
    std::vector<SoundEvent> events = {Tone(start, 1535), Off(start + length)};
    const Micros total = start + length + Ms(100);

    std::vector<float> s = RenderOffline(events, total, Rate, c.blockFrames);
    EXPECT_NEAR(SoundingSamples(s), static_cast<double>(length) * Rate / 1e6, 1.0);
    // Blocks only cut the work up: the samples are those of any other block size.
    EXPECT_EQ(s, RenderOffline(events, total, Rate, 4096));
}

INSTANTIATE_TEST_SUITE_P(Blocks, ToneDuration,
                         ::testing::Values(DurationCase{64, 5}, DurationCase{100, 5},
                                           DurationCase{512, 5}, DurationCase{1000, 1},
                                           DurationCase{2048, 5}, DurationCase{4096, 50}));

// Frequency from the mean distance of upward zero crossings, away from the tone's ends.
double MeasuredHz(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    return (crossings - 1) * Rate / (last - first);
}

TEST(TonePitch, IsTheTimerDivisorsFrequency) {
    for (std::uint16_t hz : {200, 1535, 60, 40}) {
        std::vector<float> s = RenderOffline({Tone(0, hz), Off(Ms(1000))}, Ms(1100));
        EXPECT_NEAR(MeasuredHz(s, Rate / 10, Rate * 9 / 10), hz, hz * 0.005) << hz;
    }
}

// The share of the power from 100 Hz to 15 kHz that lies away from the tone's own harmonics.
double StrayPower(const std::vector<float>& s, double hz) {
    constexpr std::size_t N = 1 << 16;
    std::vector<std::complex<double>> x(N);
    for (std::size_t i = 0; i < N; ++i) {
        // Blackman-Harris: its leakage stays far below what is measured.
        double a = 2 * std::numbers::pi * static_cast<double>(i) / N;
        double window =
            0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
        x[i] = s[i + Rate / 10] * window;
    }
    // Iterative radix-2 FFT.
    for (std::size_t i = 1, j = 0; i < N; ++i) {
        std::size_t bit = N >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= N; len <<= 1) {
        std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < N; i += len) {
            std::complex<double> t = 1;
            for (std::size_t k = 0; k < len / 2; ++k, t *= w) {
                std::complex<double> a = x[i + k], b = x[i + k + len / 2] * t;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
    double binHz = static_cast<double>(Rate) / N, harmonic = 0, stray = 0;
    for (std::size_t k = static_cast<std::size_t>(100 / binHz); k * binHz < 15000; ++k) {
        double f = static_cast<double>(k) * binHz;
        double n = std::round(f / hz);
        double power = std::norm(x[k]);
        (std::abs(f - n * hz) < 8 * binHz ? harmonic : stray) += power;
    }
    return stray / harmonic;
}

TEST(ToneSpectrum, HighToneHasNoAliasesInTheAudibleBand) {
    const std::uint16_t divisor = PitFrequency / 1535;
    std::vector<float> s = RenderOffline({Tone(0, 1535), Off(Ms(1500))}, Ms(1500));
    // A square switched at whole samples puts about 1e-2 of its power there, in aliases.
    EXPECT_LT(StrayPower(s, static_cast<double>(PitFrequency) / divisor), 1e-7);
}

TEST(ToneLevel, StaysWellBelowFullScaleAndSilenceIsZero) {
    std::vector<float> s =
        RenderOffline({Tone(Ms(10), 40), Tone(Ms(300), 1535), Off(Ms(600))}, Ms(1500));
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.2f);
    EXPECT_LT(peak, 0.5f);
    for (std::size_t i = 0; i < static_cast<std::size_t>(Rate / 100); ++i) EXPECT_EQ(s[i], 0.0f);
    // The DC blocker lets the end of a tone die away rather than leave a level, down to true
    // zeros: a silent machine is then played by filling zeros.
    EXPECT_LT(std::abs(s[static_cast<std::size_t>(Rate * 0.9)]), 1e-3f);
    for (std::size_t i = s.size() - Rate / 10; i < s.size(); ++i) ASSERT_EQ(s[i], 0.0f) << i;
}

// The events' queue, as a device's thread reads it.
class Events final : public EventSource {
public:
    explicit Events(std::vector<SoundEvent> e) : events_(std::move(e)) {}
    const SoundEvent* Peek() override { return next_ < events_.size() ? &events_[next_] : nullptr; }
    void Pop(int, bool) override { ++next_; }

private:
    std::vector<SoundEvent> events_;
    std::size_t next_ = 0;
};

SoundEvent Opl(Micros at, int reg, int value) {
    return {at, SoundEvent::Kind::OplWrite, 0, static_cast<std::uint8_t>(reg),
            static_cast<std::uint8_t>(value)};
}

// Milliseconds after `end` at which the mix first is silent: from then on a device's thread
// fills zeros, or need not run at all.
double SilentAfterMs(std::vector<SoundEvent> events, Micros end) {
    SoundRenderer r(Rate);
    AddStandardVoices(r);
    Events queue(std::move(events));
    std::vector<float> block(512);
    for (int n = 0; n < 10 * Rate / 512; ++n) {
        r.Render(block.data(), 512, queue);
        const double ms = 1000.0 * static_cast<double>(r.Position()) / Rate - end / 1000.0;
        if (ms > 0 && r.Silent()) return ms;
    }
    return 1e9;
}

TEST(SilentMix, ComesSoonAfterTheSoundHasDiedAway) {
    // The speaker's tone stops at once; what the DC blocker still holds falls away unheard.
    EXPECT_LT(SilentAfterMs({Tone(Ms(10), 200), Off(Ms(135))}, Ms(135)), 350);
    // The FM chip's tone releases for about a third of a second (release rate 7).
    std::vector<SoundEvent> fm;
    const int voice[][2] = {{0x32, 0x01}, {0x52, 0x10}, {0x72, 0xF0}, {0x92, 0x77}, {0x35, 0x01},
                            {0x55, 0x00}, {0x75, 0xF0}, {0x95, 0x77}, {0xA8, 0x50}};
    for (const auto& v : voice) fm.push_back(Opl(Ms(10), v[0], v[1]));
    fm.push_back(Opl(Ms(10), 0xB8, 0x31));
    fm.push_back(Opl(Ms(135), 0xB8, 0x11));
    const double fmSilent = SilentAfterMs(fm, Ms(135));
    EXPECT_GT(fmSilent, 150) << "silent before the release died away";
    EXPECT_LT(fmSilent, 450);
}

}  // namespace
