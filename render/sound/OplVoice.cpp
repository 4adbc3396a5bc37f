// SPDX-License-Identifier: GPL-2.0-or-later
#include "render/sound/OplVoice.h"

#include <adplug/woodyopl.h>

#include <algorithm>
#include <mutex>

namespace {

constexpr Bitu Opl3ModeRegister = 0x105;  // 0: the chip behaves as an OPL2
constexpr Bit32u MonoChannels = 1, SixteenBits = 2;
constexpr float FullScale = 32768.0f;
// A released channel may stay a step or so off zero; at most this counts as silence.
constexpr double QuietLevel = 2;
// The most one operator can add to a sample, per unit of its envelope times its volume: the
// emulator's waveform peak (16384) times its largest tremolo factor (65536 / 16).
constexpr double OperatorPeak = 16384.0 * 4096.0;
constexpr int SleepChecksPerSecond = 200;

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
      sleepCheckFrames_(std::max(1, sampleRate / SleepChecksPerSecond)) {
    std::lock_guard hold(EmulatorLock());
    chip_->adlib_init(OplChipRate, MonoChannels, SixteenBits);
    chip_->adlib_write(Opl3ModeRegister, 0);
}

OplVoice::~OplVoice() = default;

bool OplVoice::Accepts(const SoundEvent& e) const { return e.kind == SoundEvent::Kind::OplWrite; }

void OplVoice::Apply(const SoundEvent& e, double) {
    std::lock_guard hold(EmulatorLock());
    chip_->adlib_write(e.reg, e.value);
    if (asleep_ && !ChipSounding()) return;
    asleep_ = false;
    sinceCheck_ = 0;
}

bool OplVoice::ChipSounding() const {
    double peak = 0;
    for (const auto& op : chip_->op) {
        if (op.op_state == OF_TYPE_OFF) continue;
        // Attack, decay and sustain come only with a key held; only a release is sure to fall.
        if (op.op_state != OF_TYPE_REL) return true;
        peak += std::max(op.amp, op.step_amp) * op.vol * OperatorPeak;
    }
    return peak > QuietLevel;
}

void OplVoice::Render(float* out, int frames) {
    std::lock_guard hold(EmulatorLock());
    // Pieces end at every sample where it looks whether the chip still sounds, so that it
    // sleeps at the same sample however the renderer divides its blocks.
    for (int done = 0; done < frames && !asleep_;) {
        int n = std::min(
            {chunkFrames_, frames - done, sleepCheckFrames_ - sinceCheck_ % sleepCheckFrames_});
        RenderChunk(out + done, n);
        done += n;
        sinceCheck_ = (sinceCheck_ + n) % sleepCheckFrames_;
        if (sinceCheck_ == 0) asleep_ = !ChipSounding();
    }
}

void OplVoice::RenderChunk(float* out, int frames) {
    // Exactly the chip samples these output samples pass, so that later writes land in time.
    if (int needed = resampler_.ChipSamplesFor(frames); needed > 0)
        chip_->adlib_getsample(chipSamples_, needed);
    const std::int16_t* chip = chipSamples_;
    for (int i = 0; i < frames; ++i) out[i] += resampler_.Next(chip) / FullScale;
}
