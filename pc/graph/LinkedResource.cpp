// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/graph/LinkedResource.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/graph/LinkedBlock.h"

namespace graph {

namespace {

// A name is upper-case letters and digits, then zeros to the end of its field.
std::optional<std::string> ReadName(const std::uint8_t* field) {
    std::size_t length = 0;
    while (length < LinkedNameSize && field[length] != 0) {
        const std::uint8_t c = field[length];
        const bool letter = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) return std::nullopt;
        ++length;
    }
    if (length == 0) return std::nullopt;
    // Only zeros may follow the first zero: "TRIP" then 0 then 'X' is refused. A name of eight
    // characters fills the field and leaves nothing to check here.
    if (std::any_of(field + length, field + LinkedNameSize, [](std::uint8_t c) { return c != 0; }))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(field), length);
}

// The list is built on first use, so a KnownBlock at namespace scope can join it during static
// initialisation, whatever order the source files are initialised in.
std::vector<std::span<const std::uint8_t>>& Known() {
    static std::vector<std::span<const std::uint8_t>> known;
    return known;
}

}  // namespace

KnownBlock::KnownBlock(const std::uint8_t* data, std::size_t size) : data_(data) {
    Known().emplace_back(data, size);
}

KnownBlock::~KnownBlock() {
    // The start address alone identifies an entry, so two KnownBlocks on the same address would
    // both be forgotten when the first one dies.
    std::erase_if(Known(), [&](const auto& extent) { return extent.data() == data_; });
}

// Compares addresses without reading through `block`; a pointer into the middle of a known block
// finds nothing.
std::optional<std::span<const std::uint8_t>> KnownExtent(const void* block) {
    for (const auto& extent : Known())
        if (extent.data() == block) return extent;
    return std::nullopt;
}

std::optional<LinkedView> ReadLinked(const void* block, LinkedKind expected) {
    const std::optional<std::span<const std::uint8_t>> extent = KnownExtent(block);
    if (!extent || extent->size() < LinkedHeaderSize) return std::nullopt;
    const std::uint8_t* bytes = extent->data();
    if (std::memcmp(bytes, LinkedMagic, sizeof LinkedMagic) != 0) return std::nullopt;
    if (bytes[LinkedKindOffset] != static_cast<std::uint8_t>(expected)) return std::nullopt;
    if (bytes[LinkedVersionOffset] != LinkedFormatVersion) return std::nullopt;
    std::optional<std::string> name = ReadName(bytes + LinkedNameOffset);
    if (!name) return std::nullopt;
    const std::uint32_t length = GetLittle32(bytes + LinkedLengthOffset);
    // The stated length must match exactly: a block of 100 bytes has to say 76. The size test
    // above keeps this subtraction from wrapping.
    if (length != extent->size() - LinkedHeaderSize) return std::nullopt;
    const std::uint8_t* payload = bytes + LinkedHeaderSize;
    if (LinkedChecksum(payload, length) != GetLittle32(bytes + LinkedChecksumOffset))
        return std::nullopt;
    // The name is a copy, but the payload still points into the block, so the view must not
    // outlive it.
    return LinkedView{expected, std::move(*name), {payload, length}};
}

MadeBlock MakeLinked(LinkedKind kind, const std::string& name,
                     std::span<const std::uint8_t> payload) {
    const auto header = LinkedHeader(kind, name, payload);
    std::basic_string<std::uint8_t> block(header.begin(), header.end());
    block.append(payload.begin(), payload.end());
    // MadeBlock cannot be copied; it is built directly in the caller's object, so the address its
    // KnownBlock recorded stays right.
    return MadeBlock(std::move(block));
}

}  // namespace graph
