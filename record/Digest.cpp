// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/Digest.h"

namespace {

// Folds bytes one at a time into a 64-bit hash, so their order counts: screen pixels then the
// background, the fields of each sound event, or a text, whose digest is the same however it is
// cut into pieces.
constexpr std::uint64_t DigestPrime = 0x100000001b3ull;

// Takes the low byte first: 0x0102 over two bytes mixes 02, then 01.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= DigestPrime;
    }
    return hash;
}

}  // namespace

std::uint64_t ScreenDigest(const Framebuffer& fb) {
    std::uint64_t h = DigestStart;
    for (std::uint8_t p : fb.Pixels()) h = Mix(h, p, 1);
    return Mix(h, fb.BackgroundColour(), 1);
}

void SoundDigest::Add(const SoundEvent& e) {
    ++count_;
    hash_ = Mix(hash_, e.time, 8);
    hash_ = Mix(hash_, static_cast<std::uint8_t>(e.kind), 1);
    hash_ = Mix(hash_, e.divisor, 2);
    hash_ = Mix(hash_, e.reg, 1);
    hash_ = Mix(hash_, e.value, 1);
}

void TextDigest::Add(std::string_view text) {
    for (char c : text) hash_ = Mix(hash_, static_cast<std::uint8_t>(c), 1);
}
