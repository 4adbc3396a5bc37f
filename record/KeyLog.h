// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard bytes of a recording as lines: each byte after its time from the one before, the
// 0xE0 prefix with its code, a line repeated in a row (a key's typematic repeats) kept once with
// its count.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/Time.h"

inline constexpr std::size_t MaxBytesPerKeyLine = 2;  // a byte, or the 0xE0 prefix and its code

// The time from a prefix to its code stays below this (the keyboard sends them one byte time
// apart); a longer one starts a line of its own.
inline constexpr Micros MaxCodeAfterPrefix = 0xFFFFFFFFu;

// One line of bytes, each after Delta(i) microseconds (from the previous byte, or from the
// start), the whole line happening `times` times in a row. Small: a long recording is millions.
struct KeyLine {
    std::uint64_t times = 1;
    Micros first = 0;          // before the first byte
    std::uint32_t second = 0;  // before the second, the code after its prefix
    std::array<std::uint8_t, MaxBytesPerKeyLine> byte{};
    std::uint8_t count = 0;
    Micros Delta(std::size_t i) const { return i == 0 ? first : second; }
    void SetDelta(std::size_t i, Micros d) {
        if (i == 0)
            first = d;
        else
            second = static_cast<std::uint32_t>(d);
    }
    bool operator==(const KeyLine&) const = default;
};

// Whether two lines carry the same bytes at the same spacing (one may repeat the other).
bool SameBytes(const KeyLine& a, const KeyLine& b);

// A byte and the machine time it reached the port.
struct KeyByte {
    Micros at;
    std::uint8_t byte;
};

// Collects the bytes as they arrive, folding repeated lines into one. Lines handed out by
// TakeNew are written: a line after them starts anew even when it repeats the last one.
class KeyLog {
public:
    void Add(Micros at, std::uint8_t byte);
    // Every line so far, a prefix waiting for its code included.
    std::vector<KeyLine> Lines() const;
    // The lines since the last call, a prefix waiting for its code included.
    std::vector<KeyLine> TakeNew();
    // How many lines TakeNew has handed out in all.
    std::size_t Taken() const { return taken_; }
    Micros LastTime() const { return last_; }

private:
    void Append(const KeyLine& line);
    std::vector<KeyLine> lines_;
    std::size_t taken_ = 0;  // lines_ before this are written
    KeyLine open_;
    Micros last_ = 0;
};

// Walks the bytes of a recording in order, expanding repeats as it goes (never all at once).
class KeyCursor {
public:
    explicit KeyCursor(const std::vector<KeyLine>& lines) : lines_(&lines) {}
    std::optional<KeyByte> Next();

private:
    const std::vector<KeyLine>* lines_;
    std::size_t line_ = 0;
    std::uint64_t repetition_ = 0;  // of the current line
    std::size_t byte_ = 0;
    Micros now_ = 0;
};
