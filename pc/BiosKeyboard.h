// SPDX-License-Identifier: GPL-2.0-or-later
// The BIOS keyboard handler: it watches every byte the keyboard delivers, keeps the shift
// states, and stores typed keys (a character and a scan code) in a ring of 15.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

struct BiosKey {
    std::uint8_t character = 0;  // 0 for keys without one (arrows, function keys)
    std::uint8_t scan = 0;
};

class BiosKeyboard {
public:
    static constexpr int Capacity = 15;  // sixteen slots, one always free

    // Every byte from the keyboard, in order.
    void OnByte(std::uint8_t byte);

    // A key waits for the standard read, the only one the run time makes. That read throws away
    // the keys only the enhanced read knows (F11, F12) as it meets them, as the PC's BIOS did.
    bool HasKey();
    std::optional<BiosKey> Take();
    void Clear() { head_ = tail_ = 0; }

    // Set by Ctrl+Break; the run time reads and clears it.
    bool TakeBreak() {
        bool b = break_;
        break_ = false;
        return b;
    }

private:
    void Store(BiosKey k);
    void Make(std::uint8_t code, bool extended);

    std::array<BiosKey, Capacity + 1> ring_{};
    int head_ = 0, tail_ = 0;
    bool prefix_ = false;
    bool leftShift_ = false, rightShift_ = false, ctrl_ = false, alt_ = false, caps_ = false;
    bool break_ = false;
};
