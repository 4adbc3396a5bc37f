// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chip as the mixer hears it: the register writes that reached ports 0x388/0x389, played
// through libadplug's Nuked OPL3 emulator in its OPL2-compatible mode. The emulator is not
// thread-safe; the voice belongs to the renderer, and so to whichever thread renders.
#pragma once
#include <memory>

#include "Voice.h"

struct _opl3_chip;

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
    static constexpr int ChunkFrames = 256;

    std::unique_ptr<_opl3_chip> chip_;
    short stereo_[2 * ChunkFrames];
    // The emulator costs the same whether the chip sounds or not, so after a stretch of
    // silence it sleeps, standing still, until the next register write.
    int quietToSleep_;
    int quietRun_ = 0;
    bool asleep_ = true;  // a chip fresh from its reset is silent
};
