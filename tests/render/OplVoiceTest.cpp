// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chip's voice works only while the chip sounds: register writes to a silent chip wake
// nothing, and a released note puts it to sleep as soon as it has died away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/sound/OplVoice.h"

namespace {

constexpr int Rate = 48000;
constexpr float Lsb = 1.0f / 32768;  // one step of the chip's 16-bit output

void Write(OplVoice& v, int reg, int value) {
    SoundEvent e;
    e.kind = SoundEvent::Kind::OplWrite;
    e.reg = static_cast<std::uint8_t>(reg);
    e.value = static_cast<std::uint8_t>(value);
    v.Apply(e, 0);
}

// The game's voice on channel 8: modulator slot 0x12, carrier slot 0x15, release rate 7.
void SetUpVoice(OplVoice& v) {
    const int regs[][2] = {{0x32, 0x01}, {0x52, 0x10}, {0x72, 0xF0}, {0x92, 0x77},
                           {0x35, 0x01}, {0x55, 0x00}, {0x75, 0xF0}, {0x95, 0x77}};
    for (const auto& r : regs) Write(v, r[0], r[1]);
    Write(v, 0xA8, 0x50);
}

// Renders in blocks of `block` until the voice sleeps or `most` samples have passed.
std::vector<float> RenderUntilAsleep(OplVoice& v, int block, int most) {
    std::vector<float> s;
    while (!v.Silent() && static_cast<int>(s.size()) < most) {
        std::vector<float> b(static_cast<std::size_t>(block), 0.0f);
        v.Render(b.data(), block);
        s.insert(s.end(), b.begin(), b.end());
    }
    return s;
}

TEST(FmVoice, WritesToASilentChipWakeNothing) {
    OplVoice v(Rate);
    // The sound unit's reset, then the voice's registers without a key.
    Write(v, 0x01, 0x20);
    for (int reg = 0x02; reg <= 0xF5; ++reg) Write(v, reg, 0);
    Write(v, 0x01, 0x00);
    SetUpVoice(v);
    Write(v, 0xB8, 0x11);  // block and frequency, key off
    EXPECT_TRUE(v.Silent());
}

TEST(FmVoice, SleepsAsSoonAsAReleasedNoteHasDiedAway) {
    std::vector<float> heard[2];
    const int blocks[] = {37, 512};  // how the blocks fall must not matter
    for (int k = 0; k < 2; ++k) {
        OplVoice v(Rate);
        SetUpVoice(v);
        Write(v, 0xB8, 0x31);  // key on
        ASSERT_FALSE(v.Silent());
        std::vector<float> tone(Rate / 8, 0.0f);  // 125 ms held
        v.Render(tone.data(), static_cast<int>(tone.size()));
        ASSERT_FALSE(v.Silent()) << "a held key sounds";
        Write(v, 0xB8, 0x11);  // key off: the release begins
        heard[k] = RenderUntilAsleep(v, blocks[k], 2 * Rate);
        ASSERT_TRUE(v.Silent()) << "still awake 2 s after the key-off";
        Write(v, 0xB8, 0x11);  // another key-off to the silent chip
        EXPECT_TRUE(v.Silent());
    }
    const std::vector<float>& s = heard[0];
    const double asleepMs = 1000.0 * static_cast<double>(s.size()) / Rate;
    // Release rate 7: the level falls by about 96 dB in half a second; a few steps of the
    // chip's output are left after about 0.3 s, and then nothing is heard.
    EXPECT_GT(asleepMs, 150);
    EXPECT_LT(asleepMs, 380);
    auto peak = [&](std::size_t from, std::size_t to) {
        float p = 0;
        for (std::size_t i = from; i < to; ++i) p = std::max(p, std::fabs(s[i]));
        return p;
    };
    EXPECT_GT(peak(s.size() - Rate / 20, s.size()), 0.5f * Lsb)
        << "50 ms of silence rendered before it slept";
    EXPECT_LT(peak(s.size() - Rate / 100, s.size()), 3 * Lsb);
    // Whatever the blocks, the same samples up to the same sleep (to a block's end).
    ASSERT_GE(heard[1].size(), s.size());
    EXPECT_TRUE(std::equal(s.begin(), s.end(), heard[1].begin()));
    for (std::size_t i = s.size(); i < heard[1].size(); ++i) EXPECT_EQ(heard[1][i], 0.0f) << i;
}

}  // namespace
