/*
 * Turns key presses and releases into timed scan-code bytes. Send queues the bytes on the
 * scheduler, spaced by lineFreeAt_, and Deliver latches each one as it arrives. Press also arms a
 * repeat that schedules itself again until another press or its own release cancels it.
 */
#include "Keyboard.h"

#include <algorithm>

void Keyboard::Press(PcKey key) {
    Send(key, false);
    if (!IsDown(key)) down_.push_back(key);
    // Only the last key pressed repeats, and its repeat starts over.
    ArmRepeat(key);
}

void Keyboard::Release(PcKey key) {
    auto it = std::find(down_.begin(), down_.end(), key);
    // A key that is not down sends no release byte.
    if (it == down_.end()) return;
    down_.erase(it);
    if (key == repeating_) clock_.Cancel(repeat_);
    Send(key, true);
}

void Keyboard::ReleaseAll() {
    while (!down_.empty()) Release(down_.back());
}

bool Keyboard::IsDown(PcKey key) const {
    return std::find(down_.begin(), down_.end(), key) != down_.end();
}

void Keyboard::Send(PcKey key, bool release) {
    std::uint8_t code = release ? static_cast<std::uint8_t>(key.make | ScanBreakBit) : key.make;
    // On an idle line at time 0, an extended key's prefix arrives at 0, its code at 1000, and the
    // line is free at 2000.
    Micros at = std::max(clock_.Now(), lineFreeAt_);
    if (key.extended) {
        clock_.At(at, [this] { Deliver(ScanPrefixExtended); });
        at += KeyboardByteInterval;
    }
    clock_.At(at, [this, code] { Deliver(code); });
    lineFreeAt_ = at + KeyboardByteInterval;
}

void Keyboard::Deliver(std::uint8_t byte) {
    // Latched first, so a handler that reads the data port gets this byte.
    latch_ = byte;
    if (onByte_) onByte_(byte);
}

void Keyboard::ArmRepeat(PcKey key) {
    clock_.Cancel(repeat_);
    repeating_ = key;
    repeat_ = clock_.At(clock_.Now() + TypematicDelay, [this, key] { Repeat(key); });
}

void Keyboard::Repeat(PcKey key) {
    Send(key, false);
    repeat_ = clock_.At(clock_.Now() + TypematicPeriod, [this, key] { Repeat(key); });
}
