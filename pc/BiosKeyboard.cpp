// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/BiosKeyboard.h"

#include "pc/PcKeys.h"

namespace {

// US layout: characters of scan codes 0x00-0x39, unshifted and shifted (0 = no character).
constexpr char Plain[] =
    "\0\x1b"
    "1234567890-=\b\t"
    "qwertyuiop[]\r\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 ";
constexpr char Shifted[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\0"
    "QWERTYUIOP{}\r\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 ";
constexpr std::uint8_t LastTableCode = 0x39;
static_assert(sizeof(Plain) == LastTableCode + 2 && sizeof(Shifted) == LastTableCode + 2);

constexpr std::uint8_t CodeLeftShift = 0x2A, CodeRightShift = 0x36, CodeCtrl = 0x1D, CodeAlt = 0x38,
                       CodeCaps = 0x3A, CodeBreak = 0x46;
constexpr std::uint8_t KeypadMinus = 0x4A, KeypadPlus = 0x4E;
constexpr std::uint8_t CtrlLetterBase = 'a' - 1;  // Ctrl+A is character 1

// Keys the BIOS keeps no key for: the lock keys change a state, Print Screen prints, and the
// Windows and menu keys came after it.
bool PutsNothing(std::uint8_t code, bool extended) {
    if (extended)
        return code == keys::PrintScreen.make || code == keys::LeftWindows.make ||
               code == keys::RightWindows.make || code == keys::Menu.make;
    return code == keys::NumLock.make || code == keys::ScrollLock.make;
}

bool EnhancedOnly(const BiosKey& k) { return k.scan == keys::F11.make || k.scan == keys::F12.make; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void BiosKeyboard::OnByte(std::uint8_t byte) {
    if (byte == ScanPrefixExtended) {
        prefix_ = true;
        return;
    }
    bool extended = prefix_;
    prefix_ = false;
    bool release = byte & ScanBreakBit;
    std::uint8_t code = byte & ~ScanBreakBit;
    switch (code) {
        case CodeLeftShift:
            if (!extended) leftShift_ = !release;
            return;
        case CodeRightShift:
            rightShift_ = !release;
            return;
        case CodeCtrl:
            ctrl_ = !release;
            return;
        case CodeAlt:
            alt_ = !release;
            return;
        case CodeCaps:
            if (!release) caps_ = !caps_;
            return;
        default:
            break;
    }
    if (!release && !PutsNothing(code, extended)) Make(code, extended);
}

void BiosKeyboard::Make(std::uint8_t code, bool extended) {
    if (extended && code == CodeBreak && ctrl_) {
        // Ctrl+Break: flag it and leave an empty key so that a waiting read wakes up.
        break_ = true;
        Store({0, 0});
        return;
    }
    bool shift = leftShift_ || rightShift_;
    char c = 0;
    if (extended) {
        if (code == keys::KeypadEnter.make)
            c = '\r';
        else if (code == keys::KeypadSlash.make)
            c = '/';
    } else if (code <= LastTableCode) {
        c = shift ? Shifted[code] : Plain[code];
        if (caps_ && IsLetter(c)) c = shift ? Plain[code] : Shifted[code];
    } else if (code == KeypadMinus) {
        c = '-';
    } else if (code == KeypadPlus) {
        c = '+';
    }
    if (alt_)
        c = 0;
    else if (ctrl_ && IsLetter(c))
        c = static_cast<char>((c | 0x20) - CtrlLetterBase);
    Store({static_cast<std::uint8_t>(c), code});
}

void BiosKeyboard::Store(BiosKey k) {
    int next = (tail_ + 1) % static_cast<int>(ring_.size());
    if (next == head_) return;  // full: the key is lost, as the BIOS does (it beeps)
    ring_[tail_] = k;
    tail_ = next;
}

bool BiosKeyboard::HasKey() {
    while (head_ != tail_ && EnhancedOnly(ring_[head_]))
        head_ = (head_ + 1) % static_cast<int>(ring_.size());
    return head_ != tail_;
}

std::optional<BiosKey> BiosKeyboard::Take() {
    if (!HasKey()) return std::nullopt;
    BiosKey k = ring_[head_];
    head_ = (head_ + 1) % static_cast<int>(ring_.size());
    return k;
}
