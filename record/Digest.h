// SPDX-License-Identifier: GPL-2.0-or-later
// FNV-1a digests, 64 bits: of what the screen shows, of the sound events in order, and of a
// recording's own text (its check lines).
#pragma once
#include <cstdint>
#include <string_view>

#include "pc/Framebuffer.h"
#include "pc/SoundEvent.h"

inline constexpr std::uint64_t DigestStart = 0xcbf29ce484222325ull;

std::uint64_t ScreenDigest(const Framebuffer& fb);

class SoundDigest {
public:
    void Add(const SoundEvent& e);
    std::uint64_t Count() const { return count_; }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t count_ = 0;
    std::uint64_t hash_ = DigestStart;
};

// The digest of a text given piece by piece.
class TextDigest {
public:
    void Add(std::string_view text);
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = DigestStart;
};
