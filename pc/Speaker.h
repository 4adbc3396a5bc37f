// SPDX-License-Identifier: GPL-2.0-or-later
// The PC speaker behind timer channel 2, on the port bus as the PC had it: the timer's command
// port 0x43 and channel 2's divisor at 0x42 set the tone, bits 0 and 1 of port 0x61 (the timer's
// gate and the speaker's data line) switch it on.
#pragma once
#include <cstdint>

#include "pc/Pit.h"
#include "pc/PortBus.h"
#include "pc/Scheduler.h"
#include "pc/SoundEvent.h"

inline constexpr std::uint16_t SpeakerMinFrequency = 19;  // lower ones would overflow the divisor
inline constexpr std::uint16_t PitChannel2Port = 0x42;
inline constexpr std::uint16_t PitCommandPort = 0x43;
inline constexpr std::uint16_t SystemControlPort = 0x61;     // the PC's port B
inline constexpr std::uint8_t PitChannel2SquareWave = 0xB6;  // channel 2, low then high, mode 3
inline constexpr std::uint8_t SpeakerGateAndData = 0x03;     // port B's bits for the speaker

class Speaker {
public:
    Speaker(const Scheduler& scheduler, PortBus& ports, SoundSink& sink);

    // The divisor it sounds with, 0 while silent.
    std::uint16_t Divisor() const { return On() ? divisor_ : 0; }

private:
    // A channel never given a divisor holds its output still: no tone.
    bool On() const { return loaded_ && (control_ & SpeakerGateAndData) == SpeakerGateAndData; }
    void Command(std::uint8_t value);
    void Channel2(std::uint8_t value);
    void Control(std::uint8_t value);
    void Sound();

    const Scheduler& scheduler_;
    SoundSink& sink_;
    std::uint16_t divisor_ = 0;
    std::uint8_t control_ = 0;
    bool highByteNext_ = false;  // channel 2 takes its divisor low byte first
    bool loaded_ = false;
    PortClaim command_, channel2_, controlPort_;
};
