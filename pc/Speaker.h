// SPDX-License-Identifier: GPL-2.0-or-later
// The PC speaker behind timer channel 2.
#pragma once
#include <cstdint>

#include "pc/Scheduler.h"
#include "pc/SoundEvent.h"

inline constexpr std::uint32_t PitFrequency = 1193181;    // Hz, the timer's input clock
inline constexpr std::uint16_t SpeakerMinFrequency = 19;  // lower ones would overflow the divisor

class Speaker {
public:
    Speaker(const Scheduler& scheduler, SoundSink& sink) : scheduler_(scheduler), sink_(sink) {}

    // Frequencies below SpeakerMinFrequency leave the speaker as it was.
    void Tone(std::uint16_t hz) {
        if (hz < SpeakerMinFrequency) return;
        divisor_ = static_cast<std::uint16_t>(PitFrequency / hz);
        sink_.Emit({scheduler_.Now(), SoundEvent::Kind::SpeakerTone, divisor_, 0, 0});
    }
    void Off() {
        divisor_ = 0;
        sink_.Emit({scheduler_.Now(), SoundEvent::Kind::SpeakerOff, 0, 0, 0});
    }
    // 0 while silent.
    std::uint16_t Divisor() const { return divisor_; }

private:
    const Scheduler& scheduler_;
    SoundSink& sink_;
    std::uint16_t divisor_ = 0;
};
