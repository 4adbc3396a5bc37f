// SPDX-License-Identifier: GPL-2.0-or-later
#include "render/sound/OplVoice.h"

#include <adplug/woodyopl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

constexpr Bitu Opl3ModeRegister = 0x105;  // 0: the chip behaves as an OPL2
constexpr Bit32u MonoChannels = 1, SixteenBits = 2;
constexpr float FullScale = 32768.0f;
// A released channel may stay a step or so off zero; at most this counts as silence.
constexpr int QuietLevel = 2;
constexpr int QuietSamplesPerSecond = 10;  // a tenth of a second of silence puts it to sleep

// The emulator keeps its tables and some scratch buffers in globals: one chip works at a time.
std::mutex& EmulatorLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

OplVoice::OplVoice(int sampleRate)
    : chip_(std::make_unique<OPLChipClass>()),
      resampler_(OplChipRate, sampleRate),
      chunkFrames_(resampler_.FramesWithin(ChunkChipSamples)),
      quietToSleep_(sampleRate / QuietSamplesPerSecond) {
    std::lock_guard hold(EmulatorLock());
    chip_->adlib_init(OplChipRate, MonoChannels, SixteenBits);
    chip_->adlib_write(Opl3ModeRegister, 0);
}

OplVoice::~OplVoice() = default;

bool OplVoice::Accepts(const SoundEvent& e) const { return e.kind == SoundEvent::Kind::OplWrite; }

void OplVoice::Apply(const SoundEvent& e, double) {
    {
        std::lock_guard hold(EmulatorLock());
        chip_->adlib_write(e.reg, e.value);
    }
    asleep_ = false;
    quietRun_ = 0;
}

void OplVoice::Render(float* out, int frames) {
    std::lock_guard hold(EmulatorLock());
    // Pieces never run past the sample where the voice falls asleep, so that it sleeps at the
    // same sample however the renderer divides its blocks.
    for (int done = 0; done < frames && !asleep_;) {
        int n = std::min({chunkFrames_, frames - done, quietToSleep_ - quietRun_});
        RenderChunk(out + done, n);
        done += n;
        asleep_ = quietRun_ >= quietToSleep_;
    }
}

void OplVoice::RenderChunk(float* out, int frames) {
    // Exactly the chip samples these output samples pass, so that later writes land in time.
    if (int needed = resampler_.ChipSamplesFor(frames); needed > 0)
        chip_->adlib_getsample(chipSamples_, needed);
    const std::int16_t* chip = chipSamples_;
    for (int i = 0; i < frames; ++i) {
        out[i] += resampler_.Next(chip) / FullScale;
        quietRun_ = std::abs(resampler_.Newest()) <= QuietLevel ? quietRun_ + 1 : 0;
    }
}
