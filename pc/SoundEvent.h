// SPDX-License-Identifier: GPL-2.0-or-later
// What the machine's sound hardware was told, stamped with machine time.
#pragma once
#include <cstdint>

#include "pc/Time.h"

struct SoundEvent {
    enum class Kind : std::uint8_t { SpeakerTone, SpeakerOff, OplWrite };
    Micros time = 0;
    Kind kind = Kind::SpeakerOff;
    std::uint16_t divisor = 0;  // SpeakerTone: the timer's divisor of 1193181 Hz
    std::uint8_t reg = 0;       // OplWrite
    std::uint8_t value = 0;     // OplWrite
};

class SoundSink {
public:
    virtual ~SoundSink() = default;
    virtual void Emit(const SoundEvent& e) = 0;
};
