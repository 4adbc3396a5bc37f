// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/Keyboard.h"

#include <algorithm>

// Turns key presses and releases into scan-code bytes and lets them out one at a time on the
// scheduler's clock. Press, Release and the typematic Repeat all go through Send into held_;
// Deliver takes the front byte, books the next delivery and hands the byte to Latch, which updates
// the port before calling the handler.
void Keyboard::Press(PcKey key) {
    Send(key, false);
    if (!IsDown(key)) down_.push_back(key);
    // Only the last key pressed repeats, and its repeat starts over.
    ArmRepeat(key);
}

void Keyboard::Release(PcKey key) {
    auto it = std::find(down_.begin(), down_.end(), key);
    if (it == down_.end()) return;
    down_.erase(it);
    // Letting go of another key leaves the repeat running; after this cancel no key still held
    // takes it over.
    if (key == repeating_) scheduler_.Cancel(repeat_);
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
    if (key.extended) Hold(ScanPrefixExtended);
    Hold(code);
}

void Keyboard::Hold(std::uint8_t byte) {
    if (overrun_) return;
    if (held_.size() >= KeyboardBufferBytes) {
        // The byte that found the buffer full becomes the overrun code.
        byte = KeyboardOverrun;
        // Held as a 17th byte, after which nothing is added until Deliver sends it.
        overrun_ = true;
    }
    held_.push_back(byte);
    // Only a byte entering an empty queue books a delivery; otherwise one is already due.
    if (held_.size() == 1)
        scheduler_.At(std::max(scheduler_.Now(), lineFreeAt_), [this] { Deliver(); });
}

void Keyboard::Deliver() {
    std::uint8_t byte = held_.front();
    held_.pop_front();
    if (byte == KeyboardOverrun) overrun_ = false;
    lineFreeAt_ = scheduler_.Now() + KeyboardByteInterval;
    if (!held_.empty()) scheduler_.At(lineFreeAt_, [this] { Deliver(); });
    Latch(byte);
}

void Keyboard::Latch(std::uint8_t byte) {
    latch_ = byte;
    if (onByte_) onByte_(byte);
}

void Keyboard::ArmRepeat(PcKey key) {
    scheduler_.Cancel(repeat_);
    repeating_ = key;
    repeat_ = scheduler_.At(scheduler_.Now() + TypematicDelay, [this, key] { Repeat(key); });
}

void Keyboard::Repeat(PcKey key) {
    Send(key, false);
    repeat_ = scheduler_.At(scheduler_.Now() + TypematicPeriod, [this, key] { Repeat(key); });
}
