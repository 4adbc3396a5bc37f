// SPDX-License-Identifier: GPL-2.0-or-later
// Drivers and fonts linked into the program image. Each is a block of bytes with a header that
// registration checks, so a damaged image is refused the way a damaged driver file would be.
//
// Layout (little-endian):
//   0  magic "VRNBGI"           6 bytes
//   6  kind 'D' driver, 'F' font
//   7  format version (LinkedFormatVersion)
//   8  name, 8 bytes, zero padded ("EGAVGA", "TRIP", ...)
//  16  payload length, 32 bits
//  20  checksum of the payload, 32 bits (LinkedChecksum)
//  24  payload
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dos/LinkedObjects.h"

namespace graph {

inline constexpr char LinkedMagic[6] = {'V', 'R', 'N', 'B', 'G', 'I'};
inline constexpr std::uint8_t LinkedFormatVersion = 1;
inline constexpr std::size_t LinkedHeaderSize = 24;
inline constexpr std::size_t LinkedNameSize = 8;

enum class LinkedKind : std::uint8_t { Driver = 'D', Font = 'F' };

// FNV-1a over the payload.
constexpr std::uint32_t LinkedChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 16777619u;
    }
    return h;
}

struct LinkedView {
    LinkedKind kind;
    std::string name;
    std::span<const std::uint8_t> payload;
};

// Registration reads a block only within the bytes it was defined with, whatever its header
// says: a block is known, with its extent, for as long as its KnownBlock lives.
class KnownBlock {
public:
    KnownBlock(const std::uint8_t* data, std::size_t size);
    ~KnownBlock();
    KnownBlock(const KnownBlock&) = delete;
    KnownBlock& operator=(const KnownBlock&) = delete;

private:
    const std::uint8_t* data_;
};

// The bytes of the known block that starts at `block`, or nothing.
std::optional<std::span<const std::uint8_t>> KnownExtent(const void* block);

// The checked view of a linked block, or nothing when any check fails. Nothing outside the
// block's known extent is read.
std::optional<LinkedView> ReadLinked(const void* block, LinkedKind expected);

// A block laid out as above, made at run time and known while it lives (tests build damaged
// and foreign blocks with it).
class MadeBlock {
public:
    explicit MadeBlock(std::basic_string<std::uint8_t> bytes)
        : bytes_(std::move(bytes)), known_(bytes_.data(), bytes_.size()) {}
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }

private:
    std::basic_string<std::uint8_t> bytes_;
    KnownBlock known_;
};

MadeBlock MakeLinked(LinkedKind kind, const std::string& name,
                     std::span<const std::uint8_t> payload);

}  // namespace graph

// Makes the linked block `symbol`, defined just before in the same file, known with its size.
#define VORN_LINKED_KNOWN(symbol) \
    static const graph::KnownBlock symbol##Known(symbol, sizeof symbol)
