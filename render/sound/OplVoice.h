// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chip as the mixer hears it: the register writes that reached ports 0x388/0x389, played
// through the DOSBox OPL emulator that libadplug carries, run at the chip's own rate and
// resampled linearly to the mixer's. On the game's voice it matches the Nuked OPL3 core, run
// and resampled alike, to a tenth of a dB in every partial, at a twentieth of its cost
// (tools/fmcompare). The voice belongs to the renderer, and so to whichever thread renders.
#pragma once
#include <cstdint>
#include <memory>

#include "render/sound/ChipResampler.h"
#include "render/sound/Voice.h"

class OPLChipClass;

inline constexpr int OplChipRate = 49716;  // the chip's own sample rate: its 14.318 MHz / 288

// RMS of the game's tone (one channel at full level, its modulator 12 dB down) on the
// emulator's own scale, where one channel leaves room for all nine. The speaker's gain divided
// by it gives the chip's tones the loudness of the speaker's square.
inline constexpr float OplToneRms = 0.0956f;

class OplVoice final : public Voice {
public:
    explicit OplVoice(int sampleRate);
    ~OplVoice() override;

    bool Accepts(const SoundEvent& e) const override;
    // Takes effect at the sample boundary: a register write needs no finer timing than that.
    void Apply(const SoundEvent& e, double fraction) override;
    void Render(float* out, int frames) override;
    bool Silent() const override { return asleep_; }

private:
    static constexpr int ChunkChipSamples = 512;

    void RenderChunk(float* out, int frames);
    // Whether the chip's output can still rise above the quiet level before the next register
    // write: some key is held, or a released note has not yet decayed below it.
    bool ChipSounding() const;

    std::unique_ptr<OPLChipClass> chip_;
    ChipResampler resampler_;
    const int chunkFrames_;  // output samples whose chip samples fit in chipSamples_
    std::int16_t chipSamples_[ChunkChipSamples];
    // Once nothing on the chip can sound, the voice sleeps, standing still, until a register
    // write makes something sound again; writes to a silent chip wake nothing.
    const int sleepCheckFrames_;  // how often it looks, in output samples
    int sinceCheck_ = 0;          // output samples since it last looked
    bool asleep_ = true;          // a chip fresh from its reset is silent
};
