// SPDX-License-Identifier: GPL-2.0-or-later
// Building linked blocks' headers, in constant expressions too: a block in the program image is a
// plain initialised byte array whose header and checksum the compiler works out from its payload,
// and the font generator, which links nothing of the platform, writes its blocks with the same
// code.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "pc/graph/LinkedResource.h"

namespace graph {

inline constexpr std::size_t LinkedKindOffset = 6;
inline constexpr std::size_t LinkedVersionOffset = 7;
inline constexpr std::size_t LinkedNameOffset = 8;
inline constexpr std::size_t LinkedLengthOffset = 16;
inline constexpr std::size_t LinkedChecksumOffset = 20;

constexpr void PutLittle32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr std::uint32_t GetLittle32(const std::uint8_t* in) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
    return v;
}

// The header of a block carrying `payload`; names longer than LinkedNameSize are cut.
constexpr std::array<std::uint8_t, LinkedHeaderSize> LinkedHeader(
    LinkedKind kind, std::string_view name, std::span<const std::uint8_t> payload) {
    std::array<std::uint8_t, LinkedHeaderSize> h{};
    for (std::size_t i = 0; i < sizeof LinkedMagic; ++i)
        h[i] = static_cast<std::uint8_t>(LinkedMagic[i]);
    h[LinkedKindOffset] = static_cast<std::uint8_t>(kind);
    h[LinkedVersionOffset] = LinkedFormatVersion;
    for (std::size_t i = 0; i < name.size() && i < LinkedNameSize; ++i)
        h[LinkedNameOffset + i] = static_cast<std::uint8_t>(name[i]);
    PutLittle32(h.data() + LinkedLengthOffset, static_cast<std::uint32_t>(payload.size()));
    PutLittle32(h.data() + LinkedChecksumOffset, LinkedChecksum(payload.data(), payload.size()));
    return h;
}

}  // namespace graph

// The 24 header bytes as an initialiser list, to open the brace list of a linked block's array.
#define VORN_LINKED_HEADER_BYTES(h)                                                                \
    h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9], h[10], h[11], h[12], h[13], h[14], \
        h[15], h[16], h[17], h[18], h[19], h[20], h[21], h[22], h[23]
