// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/KeyLog.h"

#include "pc/PcKeys.h"

// Turns timed keyboard bytes into lines and back. Add holds a 0xE0 prefix in open_ until its code
// comes; Append folds a finished line into an equal neighbour's count, and KeyCursor::Next unrolls
// the counts, adding the deltas up to absolute times. SameBytes leaves `times` out, so a line
// already folded still matches.
bool SameBytes(const KeyLine& a, const KeyLine& b) {
    return a.count == b.count && a.first == b.first && a.second == b.second && a.byte == b.byte;
}

void KeyLog::Append(const KeyLine& line) {
    // Lines below taken_ are handed out already, so a repeat after them starts a new line.
    if (lines_.size() > taken_ && SameBytes(lines_.back(), line))
        ++lines_.back().times;
    else
        lines_.push_back(line);
}

void KeyLog::Add(Micros at, std::uint8_t byte) {
    Micros delta = at - last_;
    last_ = at;
    // The second delta has 32 bits; a longer wait would lose its high bits there.
    if (open_.count == 1 && open_.byte[0] == ScanPrefixExtended && delta > MaxCodeAfterPrefix) {
        Append(open_);  // a prefix without its code for that long stands alone
        open_ = {};
    }
    if (open_.count == 1 && open_.byte[0] == ScanPrefixExtended) {
        open_.SetDelta(1, delta);
        open_.byte[1] = byte;
        open_.count = 2;
        Append(open_);
        open_ = {};
        return;
    }
    open_.count = 1;
    open_.SetDelta(0, delta);
    open_.byte[0] = byte;
    if (byte != ScanPrefixExtended) {
        Append(open_);
        open_ = {};
    }
}

std::vector<KeyLine> KeyLog::Lines() const {
    std::vector<KeyLine> lines = lines_;
    if (open_.count) {
        if (lines.size() > taken_ && SameBytes(lines.back(), open_))
            ++lines.back().times;
        else
            lines.push_back(open_);
    }
    return lines;
}

std::vector<KeyLine> KeyLog::TakeNew() {
    // The waiting prefix goes out alone; its code, arriving later, starts another line.
    if (open_.count) {
        Append(open_);
        open_ = {};
    }
    std::vector<KeyLine> fresh(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
    taken_ = lines_.size();
    return fresh;
}

std::optional<KeyByte> KeyCursor::Next() {
    while (line_ < lines_->size()) {
        const KeyLine& l = (*lines_)[line_];
        if (byte_ < l.count) {
            now_ += l.Delta(byte_);
            return KeyByte{now_, l.byte[byte_++]};
        }
        byte_ = 0;
        if (++repetition_ >= l.times) {
            repetition_ = 0;
            ++line_;
        }
    }
    return std::nullopt;
}
