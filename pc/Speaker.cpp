// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/Speaker.h"

namespace {
constexpr std::uint8_t ChannelBits = 0xC0, ChannelTwo = 0x80;
}  // namespace

Speaker::Speaker(const Scheduler& scheduler, PortBus& ports, SoundSink& sink)
    : scheduler_(scheduler),
      sink_(sink),
      command_(ports.Claim(PitCommandPort, nullptr, [this](std::uint8_t v) { Command(v); })),
      channel2_(ports.Claim(PitChannel2Port, nullptr, [this](std::uint8_t v) { Channel2(v); })),
      controlPort_(ports.Claim(
          SystemControlPort, [this] { return control_; }, [this](std::uint8_t v) { Control(v); })) {
}

void Speaker::Command(std::uint8_t value) {
    // A command for channel 2 starts a new divisor, low byte first.
    if ((value & ChannelBits) == ChannelTwo) highByteNext_ = false;
}

void Speaker::Channel2(std::uint8_t value) {
    if (!highByteNext_) {
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | value);
        highByteNext_ = true;
        return;
    }
    divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | (value << 8));
    highByteNext_ = false;
    loaded_ = true;
    // With the gate open the tone starts, or changes, as the divisor is complete.
    if (On()) Sound();
}

void Speaker::Control(std::uint8_t value) {
    bool wasOn = On();
    control_ = value;
    if (On()) {
        if (!wasOn) Sound();
    } else if ((value & SpeakerGateAndData) != SpeakerGateAndData) {
        // Every switching off is heard as one, as the run time's NoSound always was.
        sink_.Emit({scheduler_.Now(), SoundEvent::Kind::SpeakerOff, 0, 0, 0});
    }
}

void Speaker::Sound() {
    sink_.Emit({scheduler_.Now(), SoundEvent::Kind::SpeakerTone, divisor_, 0, 0});
}
