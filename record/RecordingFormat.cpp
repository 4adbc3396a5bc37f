// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/Recording.h"

#include <algorithm>

#include "pc/PcKeys.h"

namespace {

// Turns a recording into text made of lines, and back. Reading goes through Parser in strict order
// (header, key lines and marks, end, check): each step takes its line with NextLine, finds the
// words in words_, and the first failure ends the reading with its message in error_. Writing goes
// through RecordingText, whose digest runs on from piece to piece, so the pieces must be asked for
// in the order they stand in the file. Both sides add up the key times the same way, because a
// mark's time is written as the distance from the last key byte.
constexpr int ExitCodeLimit = 255;
constexpr std::size_t ProgramVersionChars = 40;
constexpr std::size_t DigestDigits = 16;
constexpr std::size_t MarkDigestDigits = 8;
constexpr std::size_t MaxDecimalDigits = 19;  // any such number fits in 64 bits

// Fills from the right, four bits a digit, and drops whatever does not fit: 0x1AF in 2 digits is
// "af". A mark's short digests rely on this cutting.
std::string Hex(std::uint64_t value, std::size_t digits) {
    std::string s(digits, '0');
    for (std::size_t i = digits; i-- > 0; value >>= 4) s[i] = "0123456789abcdef"[value & 0xF];
    return s;
}

// The words of one line, split at single spaces.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (;;) {
        std::size_t space = line.find(' ', start);
        // For the last word `space` is npos and substr stops at the end of the line. An empty line
        // gives one empty word, so words_[0] can be read after any NextLine that succeeds; two
        // spaces in a row give an empty word, which the number readers refuse.
        words.push_back(line.substr(start, space - start));
        if (space == std::string_view::npos) return words;
        start = space + 1;
    }
}

// Numbers are written one way only: decimal, no sign, no leading zero.
std::optional<std::uint64_t> Decimal(std::string_view w) {
    // "0" passes and "007" does not, so that a value has a single spelling. The length limit is
    // what lets the loop below multiply without an overflow check.
    if (w.empty() || w.size() > MaxDecimalDigits || (w.size() > 1 && w[0] == '0'))
        return std::nullopt;
    std::uint64_t v = 0;
    for (char c : w) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// Lower-case hexadecimal of exactly `digits` digits.
std::optional<std::uint64_t> HexNumber(std::string_view w, std::size_t digits) {
    if (w.size() != digits) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : w) {
        // Capitals are refused, as Hex writes none.
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    return v;
}

std::optional<bool> YesNo(std::string_view w) {
    if (w == "yes") return true;
    if (w == "no") return false;
    return std::nullopt;
}

// The time one pass over the line takes: delays of 5 and 3 give 8. Repeats are not counted in;
// callers multiply by `times`.
Micros Span(const KeyLine& l) {
    Micros span = 0;
    for (std::size_t i = 0; i < l.count; ++i) span += l.Delta(i);
    return span;
}

// Reads one text once, from front to back. line_ and words_ are views into that text, so it must
// outlive the parser, and each NextLine replaces them: a value needed later has to be taken out
// first.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<Recording> Run(std::string& error);

private:
    bool NextLine();
    // Returns false in every case, so that a step can fail with a single return statement. The
    // line named is the one NextLine counted last.
    bool Fail(const std::string& why) {
        error_ = "line " + std::to_string(lineNo_) + ": " + why;
        return false;
    }
    // The next line, which must be `keyword` followed by `count` words.
    bool Expect(std::string_view keyword, std::size_t count);
    bool Header(Recording& r);
    bool KeyLines(Recording& r);
    bool KeyLineHere(Recording& r);
    bool Mark(Recording& r);
    bool End(Recording& r);
    bool Check();
    // The digest of the text before `pos`, taken on from where it was last asked for.
    std::uint64_t DigestBefore(std::size_t pos);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t lineStart_ = 0;
    int lineNo_ = 0;
    std::string_view line_;
    std::vector<std::string_view> words_;
    std::string error_;
    bool cut_ = false;  // the text stops before the recording does
    // The time of the last key byte read, repeats included. Marks do not move it, and it stays
    // within MaxRecordedTime, which the subtractions from that limit depend on.
    Micros keysEnd_ = 0;
    std::size_t linesAtMark_ = 0;  // a line after a mark starts anew
    TextDigest digest_;
    std::size_t digested_ = 0;
};

std::uint64_t Parser::DigestBefore(std::size_t pos) {
    // Each stretch of text is added once, however many marks ask. `pos` must not be lower than at
    // the last call, or the length would wrap round; callers pass lineStart_, which only moves
    // forward.
    digest_.Add(text_.substr(digested_, pos - digested_));
    digested_ = pos;
    return digest_.Value();
}

bool Parser::NextLine() {
    ++lineNo_;
    lineStart_ = pos_;
    if (pos_ >= text_.size()) {
        // Tells Run that the text ran out, as opposed to being wrong; only then may a recording be
        // kept up to its last mark.
        cut_ = true;
        return Fail("the recording stops short: the file is cut off");
    }
    std::size_t nl = text_.find('\n', pos_);
    // A last line without its newline is not read even if it looks whole: its final number may
    // have lost digits.
    if (nl == std::string_view::npos) {
        cut_ = true;
        return Fail("the last line has no end: the file is cut off");
    }
    line_ = text_.substr(pos_, nl - pos_);
    pos_ = nl + 1;
    // Tested before the split, so that an overlong line never becomes a long list of words.
    if (line_.size() > MaxRecordingLineChars) return Fail("line too long");
    words_ = Words(line_);
    return true;
}

bool Parser::Expect(std::string_view keyword, std::size_t count) {
    if (!NextLine()) return false;
    // The keyword is a word too, hence one more than `count`.
    if (words_[0] != keyword || words_.size() != count + 1)
        return Fail("expected \"" + std::string(keyword) + "\" and " + std::to_string(count) +
                    " value(s)");
    return true;
}

bool Parser::Header(Recording& r) {
    if (!NextLine()) return false;
    if (words_.size() != 2 || words_[0] != RecordingMagic) return Fail("not a Vorngame recording");
    auto version = Decimal(words_[1]);
    if (!version) return Fail("not a Vorngame recording");
    // A well-formed version outside the range gets a message of its own, and the test keeps the
    // cast to int below within range.
    if (*version < FirstRecordingFormatVersion || *version > RecordingFormatVersion)
        return Fail("recording format version " + std::string(words_[1]) +
                    "; this program reads versions " + std::to_string(FirstRecordingFormatVersion) +
                    " to " + std::to_string(RecordingFormatVersion));
    r.version = static_cast<int>(*version);
    if (!Expect("program", 1)) return false;
    if (words_[1].size() > ProgramVersionChars) return Fail("program version too long");
    // Where char is signed, bytes from 0x80 up are negative and fall to the first comparison;
    // where it is unsigned, to the second.
    for (char c : words_[1])
        if (c <= ' ' || c > '~') return Fail("program version not printable");
    r.program = std::string(words_[1]);
    if (!Expect("sound-card", 1)) return false;
    auto card = YesNo(words_[1]);
    if (!card) return Fail("sound-card is yes or no");
    if (!Expect("period-drawing", 1)) return false;
    auto period = YesNo(words_[1]);
    if (!period) return Fail("period-drawing is yes or no");
    if (!Expect("time-of-day", 1)) return false;
    auto tod = Decimal(words_[1]);
    if (!tod || *tod >= MicrosPerDay) return Fail("time of day out of range");
    r.settings = {*card, *period, *tod};
    return Expect("keys", 0);
}

bool Parser::KeyLines(Recording& r) {
    // On success the "end" line is still the current one, and End reads its words from there. In a
    // version 1 text a "mark" line has no meaning and fails as a malformed key line.
    for (;;) {
        if (!NextLine()) return false;
        if (words_[0] == "end") return true;
        if (words_[0] == "mark" && r.version >= 2) {
            if (!Mark(r)) return false;
        } else if (!KeyLineHere(r)) {
            return false;
        }
    }
}

bool Parser::KeyLineHere(Recording& r) {
    KeyLine l;
    std::size_t n = words_.size();
    // Pairs make an even number of words, so a repeat count shows as an odd last one: "120 1e *3"
    // is one pair, three times over.
    bool repeated = n % 2 == 1 && words_[n - 1].starts_with('*');
    if (repeated) {
        auto times = Decimal(words_[n - 1].substr(1));
        if (!times || *times < 2) return Fail("a repeat count is 2 or more");
        l.times = *times;
        --n;
    }
    // n is 0 here when the line held nothing but a repeat count.
    if (n == 0 || n % 2 != 0 || n / 2 > MaxBytesPerKeyLine)
        return Fail("a key line is one or two pairs of a time and a byte");
    for (std::size_t i = 0; i < n / 2; ++i) {
        auto delta = Decimal(words_[2 * i]);
        auto byte = HexNumber(words_[2 * i + 1], 2);
        if (!delta || !byte) return Fail("a key byte is a time in microseconds and two hex digits");
        // The first byte may come after any wait a recording allows; a second one belongs to the
        // prefix before it and has the much shorter limit.
        if (*delta > (i == 0 ? MaxRecordedTime : MaxCodeAfterPrefix))
            return Fail("time out of range");
        if (i > 0 && l.byte[0] != ScanPrefixExtended)
            return Fail("only the 0xE0 prefix shares its line with the next byte");
        l.SetDelta(i, *delta);
        l.byte[i] = static_cast<std::uint8_t>(*byte);
    }
    l.count = static_cast<std::uint8_t>(n / 2);
    // A mark may stand later than the last key byte. With that byte at 100 and a mark at 150, the
    // next first delay must be at least 50.
    if (!r.marks.empty() && keysEnd_ + l.first < r.marks.back().time)
        return Fail("a key byte comes before the mark above it");
    // Only lines since the last mark are compared: equal lines on both sides of a mark are in
    // order, since a repeat cannot reach across it.
    if (r.keys.size() > linesAtMark_ && SameBytes(r.keys.back(), l))
        return Fail("a line the same as the one before is written as a repeat");
    Micros span = Span(l);
    if (l.times > 1 && span == 0) return Fail("a repeated line takes time");
    // Dividing avoids a product that could overflow. If the limit were 1000, with keysEnd_ at 400
    // and a span of 200, 600 / 200 allows 3 passes and a fourth is refused. The test of span also
    // keeps the division from zero.
    if (span > 0 && l.times > (MaxRecordedTime - keysEnd_) / span)
        return Fail("the recording is longer than a recording can be");
    keysEnd_ += span * l.times;
    if (keysEnd_ > MaxRecordedTime) return Fail("the recording is longer than a recording can be");
    r.keys.push_back(l);
    return true;
}

bool Parser::Mark(Recording& r) {
    if (words_.size() != 5) return Fail("a mark is a time and three digests");
    auto delta = Decimal(words_[1]);
    auto screen = HexNumber(words_[2], MarkDigestDigits);
    auto sound = HexNumber(words_[3], MarkDigestDigits);
    auto check = HexNumber(words_[4], MarkDigestDigits);
    if (!delta || !screen || !sound || !check)
        return Fail("a mark is a time in microseconds and three digests of 8 hex digits");
    if (*delta > MaxRecordedTime - keysEnd_) return Fail("time out of range");
    // Counted from the last key byte, not from the last mark: with that byte at 100, marks written
    // as 50 and 80 stand at 150 and 180.
    Micros time = keysEnd_ + *delta;
    if (!r.marks.empty() && time < r.marks.back().time)
        return Fail("a mark comes before the one before it");
    // The digest covers all the text before this line, earlier marks included, but not the line
    // itself, which carries the result.
    if (*check != (DigestBefore(lineStart_) & MarkDigestMask))
        return Fail("the check digest does not match: the file is damaged");
    // The number of key lines so far is kept with the mark, so that Run can take a cut recording
    // back to exactly this point.
    r.marks.push_back({r.keys.size(), time, *screen, *sound});
    linesAtMark_ = r.keys.size();
    return true;
}

bool Parser::End(Recording& r) {
    // The "end" line is the current one.
    if (words_.size() != 4) return Fail("expected \"end\", how, the exit code and the time");
    RecordedEnd& e = r.end;
    // A cut has no word here: such a text has no end line, and Run makes its end from the last
    // mark.
    if (words_[1] == "halt")
        e.how = EndKind::Halt;
    else if (words_[1] == "host")
        e.how = EndKind::Host;
    else
        return Fail("the end is halt or host");
    auto code = Decimal(words_[2]);
    auto time = Decimal(words_[3]);
    if (!code || *code > ExitCodeLimit) return Fail("exit code out of range");
    if (!time || *time > MaxRecordedTime) return Fail("end time out of range");
    // The last mark can be later than the last key byte, so the end is held against both.
    if (*time < keysEnd_) return Fail("the end comes before the last key byte");
    if (!r.marks.empty() && *time < r.marks.back().time)
        return Fail("the end comes before the last mark");
    e.code = static_cast<int>(*code);
    e.time = *time;
    if (!Expect("screen", 1)) return false;
    auto screen = HexNumber(words_[1], DigestDigits);
    if (!screen) return Fail("a digest is 16 hex digits");
    e.screen = *screen;
    if (!Expect("sound", 2)) return false;
    auto count = Decimal(words_[1]);
    auto sound = HexNumber(words_[2], DigestDigits);
    if (!count || !sound) return Fail("sound is a count and 16 hex digits");
    e.sounds = *count;
    e.sound = *sound;
    return true;
}

bool Parser::Check() {
    if (!Expect("check", 1)) return false;
    auto check = HexNumber(words_[1], DigestDigits);
    if (!check) return Fail("a digest is 16 hex digits");
    // Here all 16 digits count, over everything from the first line to the sound line.
    if (*check != DigestBefore(lineStart_))
        return Fail("the check digest does not match: the file is damaged");
    if (pos_ != text_.size()) return Fail("something follows the check line");
    return true;
}

std::optional<Recording> Parser::Run(std::string& error) {
    Recording r;
    if (text_.size() > MaxRecordingFileBytes) {
        error = "too big to be a recording";
        return std::nullopt;
    }
    // As many key lines as the text has lines at most: no room grown twice over.
    r.keys.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')));
    // Kept apart from the other steps, because a text cut within its header has no settings to
    // replay with and must fail.
    bool headed = Header(r);
    if (headed && KeyLines(r) && End(r) && Check()) return r;
    // Written as the game went, it keeps what its last mark covers.
    if (headed && cut_ && r.version >= 2) {
        if (r.marks.empty()) {
            error = error_ + " before its first mark: nothing to replay";
            return std::nullopt;
        }
        // Key lines after the last mark are dropped, since no check digest covers them: with 5
        // lines read and the mark at 3, 3 stay. The end is replaced as well, as End may have
        // filled part of it before the text ran out.
        r.keys.resize(r.marks.back().lines);
        r.end = CutEnd(r.marks.back());
        return r;
    }
    error = error_;
    return std::nullopt;
}

}  // namespace

// Reduces a cut's end to what a mark can hold: no exit code, no count of sounds, short digests.
// Ends are compared whole, so a live machine's end must lose the same parts before it can equal
// one read from a mark.
RecordedEnd AsKept(RecordedEnd e) {
    if (e.how != EndKind::Cut) return e;
    return {EndKind::Cut, 0, e.time, e.screen & MarkDigestMask, 0, e.sound & MarkDigestMask};
}

RecordedEnd CutEnd(const JournalMark& mark) {
    return AsKept({EndKind::Cut, 0, mark.time, mark.screen, 0, mark.sound});
}

// Text must pass here once, in file order, as it is given out; otherwise later check digests will
// not match what the parser computes.
std::string RecordingText::Closed(std::string text) {
    digest_.Add(text);
    return text;
}

std::string RecordingText::Header(const Recording& r) {
    std::string s;
    s += std::string(RecordingMagic) + " " + std::to_string(r.version) + "\n";
    s += "program " + r.program + "\n";
    s += std::string("sound-card ") + (r.settings.soundCard ? "yes" : "no") + "\n";
    s += std::string("period-drawing ") + (r.settings.periodDrawing ? "yes" : "no") + "\n";
    s += "time-of-day " + std::to_string(r.settings.timeOfDay) + "\n";
    s += "keys\n";
    return Closed(std::move(s));
}

// Moves keysEnd_ on but leaves the digest to the caller. Delays 5 and 3 with bytes E0 and 48,
// twice, become "5 e0 3 48 *2" and add 16.
std::string RecordingText::Lines(const std::vector<KeyLine>& lines) {
    std::string s;
    for (const KeyLine& l : lines) {
        for (std::size_t i = 0; i < l.count; ++i) {
            if (i) s += ' ';
            s += std::to_string(l.Delta(i)) + " " + Hex(l.byte[i], 2);
        }
        if (l.times > 1) s += " *" + std::to_string(l.times);
        s += '\n';
        keysEnd_ += Span(l) * l.times;
    }
    return s;
}

std::string RecordingText::Block(const std::vector<KeyLine>& lines, const JournalMark& mark) {
    // The lines come first: they bring keysEnd_ up to the mark and enter the digest. The mark's
    // own digest is then read while its text is built, before Closed adds that text, which matches
    // the parser's stop at the line's start.
    std::string s = Closed(Lines(lines));
    return s + Closed("mark " + std::to_string(mark.time - keysEnd_) + " " +
                      Hex(mark.screen, MarkDigestDigits) + " " + Hex(mark.sound, MarkDigestDigits) +
                      " " + Hex(digest_.Value(), MarkDigestDigits) + "\n");
}

std::string RecordingText::End(const std::vector<KeyLine>& lines, const RecordedEnd& e) {
    std::string s = Lines(lines);
    // The time is written in full, not as a distance like a mark's. Whatever is not Halt is
    // written as "host", so a Cut must not be passed in.
    s += std::string("end ") + (e.how == EndKind::Halt ? "halt " : "host ") +
         std::to_string(e.code) + " " + std::to_string(e.time) + "\n";
    s += "screen " + Hex(e.screen, DigestDigits) + "\n";
    s += "sound " + std::to_string(e.sounds) + " " + Hex(e.sound, DigestDigits) + "\n";
    // Closed before the next line reads the digest, so that the check covers the end, screen and
    // sound lines too.
    s = Closed(std::move(s));
    return s + Closed("check " + Hex(digest_.Value(), DigestDigits) + "\n");
}

std::string FormatRecording(const Recording& r) {
    RecordingText text;
    std::string s = text.Header(r);
    std::size_t from = 0;
    // Gives the key lines from where the last call stopped up to `to`, so the marks' line counts
    // must not go down from one mark to the next.
    auto upTo = [&](std::size_t to) {
        std::vector<KeyLine> lines(r.keys.begin() + static_cast<std::ptrdiff_t>(from),
                                   r.keys.begin() + static_cast<std::ptrdiff_t>(to));
        from = to;
        return lines;
    };
    for (const JournalMark& m : r.marks) s += text.Block(upTo(m.lines), m);
    // A cut recording is written as what its file held: up to its last mark.
    if (r.end.how != EndKind::Cut) s += text.End(upTo(r.keys.size()), r.end);
    return s;
}

std::optional<Recording> ParseRecording(std::string_view text, std::string& error) {
    return Parser(text).Run(error);
}
