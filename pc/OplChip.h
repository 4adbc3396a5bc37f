// SPDX-License-Identifier: GPL-2.0-or-later
// An OPL2 FM chip (YM3812, as on AdLib-compatible cards) at ports 0x388/0x389. The port side
// only: register writes go out as stamped sound events for the renderer's FM emulator, and the
// two timers and the status byte are kept here on machine time, so that a program's timer
// detection finds the chip whether or not any audio is being played.
#pragma once
#include <cstdint>

#include "pc/Scheduler.h"
#include "pc/PortBus.h"
#include "pc/SoundEvent.h"

inline constexpr std::uint16_t OplAddressPort = 0x388;  // write: register number; read: status
inline constexpr std::uint16_t OplDataPort = 0x389;     // write: register value

class OplChip {
public:
    // Claims the chip's two ports on `ports` for as long as it lives.
    OplChip(const Scheduler& scheduler, PortBus& ports, SoundSink& sink);
    OplChip(const OplChip&) = delete;
    OplChip& operator=(const OplChip&) = delete;

    std::uint8_t Status();
    void SelectRegister(std::uint8_t reg) { selected_ = reg; }
    void WriteData(std::uint8_t value);

private:
    // One of the two timers: an 8-bit counter that counts up from its preset once a period
    // and, on passing 0xFF, raises its flag and starts again from the preset. Worked out from
    // machine time only when looked at or changed.
    class Timer {
    public:
        explicit Timer(Micros period) : period_(period) {}
        void SetPreset(std::uint8_t preset) { preset_ = preset; }
        // Running from `now` on, counting from the preset; keeps counting if already running.
        void Start(Micros now);
        void Stop() { running_ = false; }
        // Brings the counter up to `now`; true when it overflowed on the way.
        bool CatchUp(Micros now);

    private:
        Micros period_;
        std::uint8_t preset_ = 0;
        bool running_ = false;
        unsigned count_ = 0;  // the counter's value since the last tick
        Micros nextTick_ = 0;
    };

    void CatchUp();
    void WriteTimerControl(std::uint8_t value);

    const Scheduler& scheduler_;
    SoundSink& sink_;
    std::uint8_t selected_ = 0;
    Timer timer1_;
    Timer timer2_;
    std::uint8_t masks_ = 0;  // the timer control's mask bits
    std::uint8_t flags_ = 0;  // the status byte's timer flags
    PortClaim addressPort_;
    PortClaim dataPort_;
};
