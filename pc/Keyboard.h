// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard and its controller: keys become scan-code bytes that arrive one by one at port
// 0x60, as over the keyboard's serial line, with the keyboard's own typematic repeat. Bytes the
// line has not carried yet wait in the keyboard's own small buffer; when keys come faster than
// that, the keyboard sends its overrun code and loses the rest, as a real one does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "pc/Scheduler.h"
#include "pc/PcKeys.h"
#include "pc/PortBus.h"

inline constexpr std::uint16_t KeyboardDataPort = 0x60;
inline constexpr Micros KeyboardByteInterval = 1000;  // one byte of 11 bits at about 10 kHz
inline constexpr Micros TypematicDelay = 500 * MicrosPerMilli;
inline constexpr Micros TypematicPeriod = MicrosPerSecond / 30;  // 30 repeats a second
inline constexpr std::size_t KeyboardBufferBytes = 16;
inline constexpr std::uint8_t KeyboardOverrun = 0xFF;  // in scan code set 1

class Keyboard {
public:
    using ByteHandler = std::function<void(std::uint8_t)>;

    // The controller answers at port 0x60 on `ports` for as long as it lives.
    Keyboard(Scheduler& scheduler, PortBus& ports)
        : scheduler_(scheduler),
          dataPort_(ports.Claim(
              KeyboardDataPort, [this] { return latch_; }, nullptr)) {}

    // The controller's latch: the byte that the keyboard delivered last.
    std::uint8_t DataPort() const { return latch_; }
    // Called with every byte when it arrives, as the keyboard interrupt would be.
    void OnByte(ByteHandler h) { onByte_ = std::move(h); }

    // A byte reaches the controller now, from a recording rather than from a key.
    void Arrive(std::uint8_t byte) { Latch(byte); }

    void Press(PcKey key);
    void Release(PcKey key);
    // Lets go of every key that is down (the host lost focus).
    void ReleaseAll();
    bool IsDown(PcKey key) const;

private:
    void Send(PcKey key, bool release);
    void Hold(std::uint8_t byte);
    void Deliver();
    void Latch(std::uint8_t byte);  // the one place a byte reaches the port
    void ArmRepeat(PcKey key);
    void Repeat(PcKey key);

    Scheduler& scheduler_;
    ByteHandler onByte_;
    std::uint8_t latch_ = 0;
    Micros lineFreeAt_ = 0;          // when the serial line can take the next byte
    std::deque<std::uint8_t> held_;  // not yet on the line; the first one's delivery is due
    bool overrun_ = false;           // the overrun code is held: bytes are lost until it is sent
    std::vector<PcKey> down_;
    PcKey repeating_;            // the last key pressed, while it is down
    Scheduler::EventId repeat_;  // its next typematic repeat
    PortClaim dataPort_;
};
