// The keyboard and its controller: keys become scan-code bytes that arrive one by one at port
// 0x60, as over the keyboard's serial line, with the keyboard's own typematic repeat.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "Scheduler.h"
#include "PcKeys.h"

inline constexpr std::uint16_t KeyboardDataPort = 0x60;
inline constexpr Micros KeyboardByteInterval = 1000;  // one byte of 11 bits at about 10 kHz
inline constexpr Micros TypematicDelay = 500 * MicrosPerMilli;
inline constexpr Micros TypematicPeriod = MicrosPerSecond / 30;  // 30 repeats a second

class Keyboard {
public:
    using ByteHandler = std::function<void(std::uint8_t)>;

    explicit Keyboard(Scheduler& clock) : clock_(clock) {}

    // The controller's latch: the byte that the keyboard delivered last.
    std::uint8_t DataPort() const { return latch_; }
    // Called with every byte when it arrives, as the keyboard interrupt would be.
    void OnByte(ByteHandler h) { onByte_ = std::move(h); }

    void Press(PcKey key);
    void Release(PcKey key);
    // Lets go of every key that is down (the host lost focus).
    void ReleaseAll();
    bool IsDown(PcKey key) const;

private:
    void Send(PcKey key, bool release);
    void Deliver(std::uint8_t byte);
    void ArmRepeat(PcKey key);
    void Repeat(PcKey key);

    Scheduler& clock_;
    ByteHandler onByte_;
    std::uint8_t latch_ = 0;
    Micros lineFreeAt_ = 0;  // when the serial line can take the next byte
    std::vector<PcKey> down_;
    PcKey repeating_;            // the last key pressed, while it is down
    Scheduler::EventId repeat_;  // its next typematic repeat
};
