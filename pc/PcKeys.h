// SPDX-License-Identifier: GPL-2.0-or-later
// Physical keys of a PC/AT keyboard by their scan code set 1 make code. Keys of the separate
// cursor block (and a few others) are "extended": the keyboard sends 0xE0 before their codes.
#pragma once
#include <cstdint>

struct PcKey {
    std::uint8_t make = 0;
    bool extended = false;
    bool operator==(const PcKey&) const = default;
};

inline constexpr std::uint8_t ScanPrefixExtended = 0xE0;
inline constexpr std::uint8_t ScanBreakBit = 0x80;

namespace keys {
inline constexpr PcKey Esc{0x01};
inline constexpr PcKey Digit1{0x02};
inline constexpr PcKey Digit0{0x0B};
inline constexpr PcKey Minus{0x0C};
inline constexpr PcKey Equals{0x0D};
inline constexpr PcKey Backspace{0x0E};
inline constexpr PcKey Tab{0x0F};
inline constexpr PcKey Q{0x10};
inline constexpr PcKey P{0x19};
inline constexpr PcKey Enter{0x1C};
inline constexpr PcKey LeftCtrl{0x1D};
inline constexpr PcKey A{0x1E};
inline constexpr PcKey L{0x26};
inline constexpr PcKey LeftShift{0x2A};
inline constexpr PcKey Backslash{0x2B};
inline constexpr PcKey Z{0x2C};
inline constexpr PcKey M{0x32};
inline constexpr PcKey Slash{0x35};
inline constexpr PcKey RightShift{0x36};
inline constexpr PcKey LeftAlt{0x38};
inline constexpr PcKey Space{0x39};
inline constexpr PcKey CapsLock{0x3A};
inline constexpr PcKey F1{0x3B};
inline constexpr PcKey F10{0x44};
inline constexpr PcKey NumLock{0x45};
inline constexpr PcKey ScrollLock{0x46};
inline constexpr PcKey F11{0x57};
inline constexpr PcKey F12{0x58};
inline constexpr PcKey Keypad4{0x4B};
inline constexpr PcKey Keypad6{0x4D};
inline constexpr PcKey Keypad8{0x48};
inline constexpr PcKey Keypad2{0x50};
inline constexpr PcKey Left{0x4B, true};
inline constexpr PcKey Right{0x4D, true};
inline constexpr PcKey Up{0x48, true};
inline constexpr PcKey Down{0x50, true};
inline constexpr PcKey RightCtrl{0x1D, true};
inline constexpr PcKey RightAlt{0x38, true};
inline constexpr PcKey KeypadEnter{0x1C, true};
inline constexpr PcKey KeypadSlash{0x35, true};
// Print Screen's own code; the keyboard sends a fake left Shift (E0 2A) before it.
inline constexpr PcKey PrintScreen{0x37, true};
inline constexpr PcKey LeftWindows{0x5B, true};
inline constexpr PcKey RightWindows{0x5C, true};
inline constexpr PcKey Menu{0x5D, true};
// Ctrl+Pause sends the Break key's code, E0 46.
inline constexpr PcKey Break{0x46, true};
}  // namespace keys
