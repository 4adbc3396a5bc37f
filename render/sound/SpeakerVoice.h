// SPDX-License-Identifier: GPL-2.0-or-later
// The PC speaker as the mixer hears it: timer channel 2's square wave, switched by the speaker
// gate. Each edge is a band-limited step at its exact time, so high tones do not alias.
#pragma once
#include "render/sound/BandLimitedStep.h"
#include "render/sound/Voice.h"

class SpeakerVoice final : public Voice {
public:
    explicit SpeakerVoice(int sampleRate);

    bool Accepts(const SoundEvent& e) const override;
    void Apply(const SoundEvent& e, double fraction) override;
    void Render(float* out, int frames) override;
    bool Silent() const override { return level_ == 0 && steps_.Settled(); }

private:
    void EdgesBefore(double position);  // the square's edges due before `position`
    void Flip(double at);

    double samplesPerTick_;  // output samples per timer input clock tick
    BandLimitedStep steps_;
    double level_ = 0;       // 0 while silent, else +1 or -1
    double halfPeriod_ = 0;  // samples
    double nextEdge_ = 0;    // samples from the start of the next sample to render
};
