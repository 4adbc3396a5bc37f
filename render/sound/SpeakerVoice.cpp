// SPDX-License-Identifier: GPL-2.0-or-later
#include "render/sound/SpeakerVoice.h"

#include "pc/Pit.h"

SpeakerVoice::SpeakerVoice(int sampleRate)
    : samplesPerTick_(static_cast<double>(sampleRate) / PitFrequency) {}

bool SpeakerVoice::Accepts(const SoundEvent& e) const {
    return e.kind == SoundEvent::Kind::SpeakerTone || e.kind == SoundEvent::Kind::SpeakerOff;
}

void SpeakerVoice::Apply(const SoundEvent& e, double fraction) {
    EdgesBefore(fraction);
    if (e.kind == SoundEvent::Kind::SpeakerOff) {
        if (level_ != 0) steps_.AddStep(fraction, -level_);
        level_ = 0;
        return;
    }
    // Timer mode 3 toggles its output every half count; a new count takes over at the next
    // edge, so retuning a sounding tone keeps its phase and makes no click.
    halfPeriod_ = e.divisor * samplesPerTick_ / 2;
    if (level_ == 0) {
        level_ = 1;
        steps_.AddStep(fraction, level_);
        nextEdge_ = fraction + halfPeriod_;
    }
}

void SpeakerVoice::Render(float* out, int frames) {
    if (Silent()) return;
    for (int i = 0; i < frames; ++i) {
        EdgesBefore(1);
        out[i] += static_cast<float>(steps_.Next());
        nextEdge_ -= 1;
    }
}

void SpeakerVoice::EdgesBefore(double position) {
    if (level_ == 0) return;
    while (nextEdge_ < position) {
        Flip(nextEdge_);
        nextEdge_ += halfPeriod_;
    }
}

void SpeakerVoice::Flip(double at) {
    steps_.AddStep(at, -2 * level_);
    level_ = -level_;
}
