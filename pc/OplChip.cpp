// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/OplChip.h"

namespace {

constexpr Micros Timer1Period = 80;
constexpr Micros Timer2Period = 320;
constexpr unsigned CounterSpan = 0x100;  // the counter passes 0xFF into overflow

constexpr std::uint8_t RegTimer1Preset = 0x02;
constexpr std::uint8_t RegTimer2Preset = 0x03;
constexpr std::uint8_t RegTimerControl = 0x04;

// Timer control bits. A mask bit sits at the same place as the status flag it masks.
constexpr std::uint8_t ControlResetFlags = 0x80;
constexpr std::uint8_t ControlMasks = 0x60;
constexpr std::uint8_t ControlStart1 = 0x01;
constexpr std::uint8_t ControlStart2 = 0x02;

constexpr std::uint8_t StatusIrq = 0x80;
constexpr std::uint8_t StatusTimer1 = 0x40;
constexpr std::uint8_t StatusTimer2 = 0x20;
constexpr std::uint8_t StatusOpl2Bits = 0x06;  // what an OPL2 shows in the low bits
static_assert(ControlMasks == (StatusTimer1 | StatusTimer2));

}  // namespace

void OplChip::Timer::Start(Micros now) {
    if (running_) return;
    running_ = true;
    count_ = preset_;
    nextTick_ = now + period_;
}

bool OplChip::Timer::CatchUp(Micros now) {
    if (!running_ || now < nextTick_) return false;
    Micros ticks = (now - nextTick_) / period_ + 1;
    nextTick_ += ticks * period_;
    Micros toOverflow = CounterSpan - count_;
    if (ticks < toOverflow) {
        count_ += static_cast<unsigned>(ticks);
        return false;
    }
    // Overflowed at least once; the preset (as it stands now) is reloaded each time.
    count_ = preset_ + static_cast<unsigned>((ticks - toOverflow) % (CounterSpan - preset_));
    return true;
}

OplChip::OplChip(const Scheduler& scheduler, PortBus& ports, SoundSink& sink)
    : scheduler_(scheduler),
      sink_(sink),
      timer1_(Timer1Period),
      timer2_(Timer2Period),
      addressPort_(ports.Claim(
          OplAddressPort, [this] { return Status(); },
          [this](std::uint8_t r) { SelectRegister(r); })),
      dataPort_(ports.Claim(OplDataPort, nullptr, [this](std::uint8_t v) { WriteData(v); })) {}

void OplChip::CatchUp() {
    Micros now = scheduler_.Now();
    // A masked timer goes on counting but raises no flag.
    if (timer1_.CatchUp(now) && !(masks_ & StatusTimer1)) flags_ |= StatusTimer1;
    if (timer2_.CatchUp(now) && !(masks_ & StatusTimer2)) flags_ |= StatusTimer2;
}

std::uint8_t OplChip::Status() {
    CatchUp();
    return static_cast<std::uint8_t>(StatusOpl2Bits | flags_ | (flags_ ? StatusIrq : 0));
}

void OplChip::WriteData(std::uint8_t value) {
    CatchUp();
    switch (selected_) {
        case RegTimer1Preset:
            timer1_.SetPreset(value);
            break;
        case RegTimer2Preset:
            timer2_.SetPreset(value);
            break;
        case RegTimerControl:
            WriteTimerControl(value);
            break;
        default:
            break;
    }
    sink_.Emit({scheduler_.Now(), SoundEvent::Kind::OplWrite, 0, selected_, value});
}

void OplChip::WriteTimerControl(std::uint8_t value) {
    // The flag reset acts alone: the rest of that write is not looked at.
    if (value & ControlResetFlags) {
        flags_ = 0;
        return;
    }
    masks_ = value & ControlMasks;
    flags_ &= static_cast<std::uint8_t>(~masks_);
    Micros now = scheduler_.Now();
    if (value & ControlStart1)
        timer1_.Start(now);
    else
        timer1_.Stop();
    if (value & ControlStart2)
        timer2_.Start(now);
    else
        timer2_.Stop();
}
