// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/Recording.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "pc/PcKeys.h"

namespace {

// Turns a Recording into text and back, and moves that text to and from disk. FormatRecording
// writes the header, key lines, end and digests, then a check line over all before it; Parser
// reads the same order strictly, line by line. SaveRecording fills a temporary file and renames it
// over the target, while LoadRecording reads with a size limit and hands over to ParseRecording.
// KeyLog and KeyCursor convert between timed bytes and folded lines.
constexpr std::uint64_t DigestPrime = 0x100000001b3ull;
constexpr int ExitCodeLimit = 255;
constexpr std::size_t ProgramVersionChars = 40;
constexpr std::size_t DigestDigits = 16;
constexpr std::size_t MaxDecimalDigits = 19;  // any such number fits in 64 bits

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= DigestPrime;
    }
    return hash;
}

// Leaves `times` out, so a line already folded still matches one more copy of itself.
bool SameBytes(const KeyLine& a, const KeyLine& b) {
    return a.count == b.count && a.delta == b.delta && a.byte == b.byte;
}

std::string Hex(std::uint64_t value, std::size_t digits) {
    std::string s(digits, '0');
    // Fills from the right, so small values keep their leading zeros: 10 in two digits gives "0a".
    for (std::size_t i = digits; i-- > 0; value >>= 4) s[i] = "0123456789abcdef"[value & 0xF];
    return s;
}

std::uint64_t TextDigest(std::string_view text) {
    std::uint64_t h = DigestStart;
    for (char c : text) h = Mix(h, static_cast<std::uint8_t>(c), 1);
    return h;
}

// The words of one line, split at single spaces.
std::vector<std::string_view> Words(std::string_view line) {
    // Holds at least one word on return: an empty line gives one empty word, so words_[0] can be
    // read after any line.
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (;;) {
        std::size_t space = line.find(' ', start);
        // With no space left, npos - start is at least the rest of the line, and substr stops at
        // the end.
        words.push_back(line.substr(start, space - start));
        if (space == std::string_view::npos) return words;
        start = space + 1;
    }
}

// Numbers are written one way only: decimal, no sign, no leading zero.
std::optional<std::uint64_t> Decimal(std::string_view w) {
    // Nineteen digits reach at most 9999999999999999999, below 2^64 (about 1.8e19), so the sum
    // below cannot wrap. "0" passes, "007" does not.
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
        // Upper-case letters give -1: "e0" reads as 224, "E0" is refused.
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

// Reads one recording in a single forward pass. NextLine moves pos_ and refills line_ and words_,
// which are views into text_, so the text must outlive the parser. A step that fails leaves its
// reason in error_ and returns false, and its callers return at once.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<Recording> Run(std::string& error);

private:
    bool NextLine();
    bool Fail(const std::string& why) {
        error_ = "line " + std::to_string(lineNo_) + ": " + why;
        return false;
    }
    // The next line, which must be `keyword` followed by `count` words.
    bool Expect(std::string_view keyword, std::size_t count);
    bool Header(Recording& r);
    bool KeyLines(Recording& r);
    bool End(Recording& r);
    bool Check();

    std::string_view text_;
    std::size_t pos_ = 0;
    int lineNo_ = 0;
    std::string_view line_;
    std::vector<std::string_view> words_;
    std::string error_;
    // The sum of the key deltas so far, repeats included; it stays at or below MaxRecordedTime.
    Micros keysEnd_ = 0;
};

// Each line, the last one too, needs its newline. The number goes up before the checks, so an
// error names the line that was wanted.
bool Parser::NextLine() {
    ++lineNo_;
    if (pos_ >= text_.size()) return Fail("the recording stops short: the file is cut off");
    std::size_t nl = text_.find('\n', pos_);
    if (nl == std::string_view::npos) return Fail("the last line has no end: the file is cut off");
    line_ = text_.substr(pos_, nl - pos_);
    pos_ = nl + 1;
    if (line_.size() > MaxRecordingLineChars) return Fail("line too long");
    words_ = Words(line_);
    return true;
}

bool Parser::Expect(std::string_view keyword, std::size_t count) {
    if (!NextLine()) return false;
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
    // Tested before the other lines are read, so a file of another version is told so instead of
    // failing on some line laid out differently.
    if (*version != RecordingFormatVersion)
        return Fail("recording format version " + std::string(words_[1]) +
                    "; this program reads version " + std::to_string(RecordingFormatVersion));
    if (!Expect("program", 1)) return false;
    if (words_[1].size() > ProgramVersionChars) return Fail("program version too long");
    // Bytes from 0x80 up fail either way: they are negative where char is signed and above '~'
    // where it is not.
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
    // The order is that of the fields in RecordedSettings; the two booleans, swapped, would still
    // compile.
    r.settings = {*card, *period, *tod};
    return Expect("keys", 0);
}

// Stops at the "end" line and leaves it in words_ for End, which must run next without another
// NextLine.
bool Parser::KeyLines(Recording& r) {
    for (;;) {
        if (!NextLine()) return false;
        if (words_[0] == "end") return true;
        KeyLine l;
        std::size_t n = words_.size();
        // Pairs make an even number of words, so an odd last word can only be a count: "250 e0 90
        // 4b *3" has five words, times becomes 3 and n drops to 4, two pairs.
        bool repeated = n % 2 == 1 && words_[n - 1].starts_with('*');
        if (repeated) {
            auto times = Decimal(words_[n - 1].substr(1));
            // A count of 1 is refused because FormatRecording writes a single line without one.
            if (!times || *times < 2) return Fail("a repeat count is 2 or more");
            l.times = *times;
            --n;
        }
        if (n == 0 || n % 2 != 0 || n / 2 > MaxBytesPerKeyLine)
            return Fail("a key line is one or two pairs of a time and a byte");
        Micros span = 0;
        for (std::size_t i = 0; i < n / 2; ++i) {
            auto delta = Decimal(words_[2 * i]);
            auto byte = HexNumber(words_[2 * i + 1], 2);
            if (!delta || !byte)
                return Fail("a key byte is a time in microseconds and two hex digits");
            if (*delta > MaxRecordedTime) return Fail("time out of range");
            // The pass before stored the first byte, so the second pair can be tested against it.
            if (i > 0 && l.byte[0] != ScanPrefixExtended)
                return Fail("only the 0xE0 prefix shares its line with the next byte");
            l.delta[i] = *delta;
            l.byte[i] = static_cast<std::uint8_t>(*byte);
            span += *delta;
        }
        l.count = static_cast<std::uint8_t>(n / 2);
        // Counts are not compared, so "5 1e *2" followed by "5 1e" is refused as well: a run of
        // equal lines has one spelling.
        if (!r.keys.empty() && SameBytes(r.keys.back(), l))
            return Fail("a line the same as the one before is written as a repeat");
        // Without this, a line of zero time could claim a huge count that the time limit below
        // would not bound.
        if (l.times > 1 && span == 0) return Fail("a repeated line takes time");
        // Divides, because span * times could wrap before it was compared. With 100 microseconds
        // left and a span of 30, three repeats fit (90) and four are refused. keysEnd_ is never
        // above the limit, so the subtraction stays at zero or more.
        if (span > 0 && l.times > (MaxRecordedTime - keysEnd_) / span)
            return Fail("the recording is longer than a recording can be");
        keysEnd_ += span * l.times;
        if (keysEnd_ > MaxRecordedTime)
            return Fail("the recording is longer than a recording can be");
        r.keys.push_back(l);
    }
}

bool Parser::End(Recording& r) {
    // The "end" line is the current one.
    if (words_.size() != 4) return Fail("expected \"end\", how, the exit code and the time");
    RecordedEnd& e = r.end;
    if (words_[1] == "halt")
        e.how = EndKind::Halt;
    else if (words_[1] == "host")
        e.how = EndKind::Host;
    else
        return Fail("the end is halt or host");
    auto code = Decimal(words_[2]);
    auto time = Decimal(words_[3]);
    // Tested at full width, before the cast to int could cut the value; 255 itself passes.
    if (!code || *code > ExitCodeLimit) return Fail("exit code out of range");
    if (!time || *time > MaxRecordedTime) return Fail("end time out of range");
    // An end at the very time of the last byte passes. keysEnd_ is complete here because KeyLines
    // ran first.
    if (*time < keysEnd_) return Fail("the end comes before the last key byte");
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
    // Taken before Expect moves pos_: the digest covers the text up to the check line, the newline
    // before that line included.
    std::size_t covered = pos_;
    if (!Expect("check", 1)) return false;
    auto check = HexNumber(words_[1], DigestDigits);
    if (!check) return Fail("a digest is 16 hex digits");
    if (*check != TextDigest(text_.substr(0, covered)))
        return Fail("the check digest does not match: the file is damaged");
    if (pos_ != text_.size()) return Fail("something follows the check line");
    return true;
}

// The && chain sets the order and stops at the first failure, so error_ holds that one reason.
// Positions are not reset, so a Parser serves for one run.
std::optional<Recording> Parser::Run(std::string& error) {
    Recording r;
    if (text_.size() > MaxRecordingFileBytes) {
        error = "too big to be a recording";
        return std::nullopt;
    }
    if (Header(r) && KeyLines(r) && End(r) && Check()) return r;
    error = error_;
    return std::nullopt;
}

}  // namespace

// Takes the list as a parameter so that Lines can fold into its own copy.
void KeyLog::Append(std::vector<KeyLine>& lines, const KeyLine& line) {
    if (!lines.empty() && SameBytes(lines.back(), line))
        ++lines.back().times;
    else
        lines.push_back(line);
}

void KeyLog::Add(Micros at, std::uint8_t byte) {
    // `at` must not lie before last_, as the line keeps only the difference.
    Micros delta = at - last_;
    last_ = at;
    // A waiting prefix takes whatever byte comes next: e0 at 1000 and 4b at 1250, from the start,
    // make one line with deltas 1000 and 250.
    if (open_.count == 1 && open_.byte[0] == ScanPrefixExtended) {
        open_.delta[1] = delta;
        open_.byte[1] = byte;
        open_.count = 2;
        Append(lines_, open_);
        open_ = {};
        return;
    }
    open_.count = 1;
    open_.delta[0] = delta;
    open_.byte[0] = byte;
    if (byte != ScanPrefixExtended) {
        Append(lines_, open_);
        open_ = {};
    }
}

std::vector<KeyLine> KeyLog::Lines() const {
    std::vector<KeyLine> lines = lines_;
    // Folded into the copy only: the prefix stays in open_ and can still take its code.
    if (open_.count) Append(lines, open_);
    return lines;
}

// Steps through bytes, then repetitions, then lines, with now_ running on across them. A first
// line of one byte after 100 microseconds, three times, yields times 100, 200 and 300.
std::optional<KeyByte> KeyCursor::Next() {
    while (line_ < lines_->size()) {
        const KeyLine& l = (*lines_)[line_];
        if (byte_ < l.count) {
            now_ += l.delta[byte_];
            return KeyByte{now_, l.byte[byte_++]};
        }
        // Back to the first byte, whether the same line runs again or the next one begins.
        byte_ = 0;
        if (++repetition_ >= l.times) {
            repetition_ = 0;
            ++line_;
        }
    }
    return std::nullopt;
}

std::uint64_t ScreenDigest(const Framebuffer& fb) {
    std::uint64_t h = DigestStart;
    for (std::uint8_t p : fb.Pixels()) h = Mix(h, p, 1);
    return Mix(h, fb.BackgroundColour(), 1);
}

// Fields have fixed widths, 13 bytes an event, so a value cannot slide from one field into the
// next.
void SoundDigest::Add(const SoundEvent& e) {
    ++count_;
    hash_ = Mix(hash_, e.time, 8);
    hash_ = Mix(hash_, static_cast<std::uint8_t>(e.kind), 1);
    hash_ = Mix(hash_, e.divisor, 2);
    hash_ = Mix(hash_, e.reg, 1);
    hash_ = Mix(hash_, e.value, 1);
}

// Checks nothing itself. For ParseRecording to read the text back, the caller must supply a
// printable program name without spaces, times in range and equal lines already folded.
std::string FormatRecording(const Recording& r) {
    std::string s;
    s += std::string(RecordingMagic) + " " + std::to_string(RecordingFormatVersion) + "\n";
    s += "program " + r.program + "\n";
    s += std::string("sound-card ") + (r.settings.soundCard ? "yes" : "no") + "\n";
    s += std::string("period-drawing ") + (r.settings.periodDrawing ? "yes" : "no") + "\n";
    s += "time-of-day " + std::to_string(r.settings.timeOfDay) + "\n";
    s += "keys\n";
    for (const KeyLine& l : r.keys) {
        for (std::size_t i = 0; i < l.count; ++i) {
            if (i) s += ' ';
            s += std::to_string(l.delta[i]) + " " + Hex(l.byte[i], 2);
        }
        if (l.times > 1) s += " *" + std::to_string(l.times);
        s += '\n';
    }
    const RecordedEnd& e = r.end;
    s += std::string("end ") + (e.how == EndKind::Halt ? "halt " : "host ") +
         std::to_string(e.code) + " " + std::to_string(e.time) + "\n";
    s += "screen " + Hex(e.screen, DigestDigits) + "\n";
    s += "sound " + std::to_string(e.sounds) + " " + Hex(e.sound, DigestDigits) + "\n";
    // The digest is worked out before += changes `s`, so it covers what comes before this line.
    s += "check " + Hex(TextDigest(s), DigestDigits) + "\n";
    return s;
}

std::optional<Recording> ParseRecording(std::string_view text, std::string& error) {
    return Parser(text).Run(error);
}

namespace {

// Stands in the target's folder, so the rename in SaveRecording stays within one file system. The
// process number keeps two running programs apart.
std::string TemporaryBeside(const std::string& path) {
#if defined(_WIN32)
    return path + ".partial";
#else
    return path + ".partial-" + std::to_string(getpid());
#endif
}

}  // namespace

// Tries it out by creating and removing the temporary file SaveRecording would use; what stands at
// `path` is not touched.
bool CanSaveRecording(const std::string& path, std::string& error) {
    std::string temp = TemporaryBeside(path);
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    // The temporary file can open even when `path` is a folder, which a rename could not replace
    // with a file, so that is asked separately.
    if (!f || std::filesystem::is_directory(path)) {
        if (f) std::fclose(f);
        std::remove(temp.c_str());
        error = path + ": cannot be written";
        return false;
    }
    std::fclose(f);
    std::remove(temp.c_str());
    return true;
}

bool SaveRecording(const std::string& path, const Recording& r, std::string& error) {
    std::string text = FormatRecording(r);
    std::string temp = TemporaryBeside(path);
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = temp + ": cannot be created";
        return false;
    }
    // fflush passes the buffered text to the system before fsync sends it to the disk; the other
    // way round, fsync would miss what was still buffered.
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
#if !defined(_WIN32)
    ok = ok && fsync(fileno(f)) == 0;
#endif
    // fclose stands first so that it runs even after a failure; its own failure counts too.
    ok = std::fclose(f) == 0 && ok;
    std::error_code failed;
    // Only a completely written file takes the name; until then an older recording stays as it
    // was.
    if (ok) std::filesystem::rename(temp, path, failed);  // replaces an older file, also on Windows
    if (!ok || failed) {
        std::remove(temp.c_str());
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

std::optional<Recording> LoadRecording(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string text;
    char chunk[1 << 16];
    // A short last read fails the stream yet delivers bytes, so gcount() is asked too, or the tail
    // would be lost.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Tested after each chunk, so reading stops within one chunk past the limit.
        if (text.size() > MaxRecordingFileBytes) {
            error = path + ": too big to be a recording";
            return std::nullopt;
        }
    }
    auto r = ParseRecording(text, error);
    if (!r) error = path + ": " + error;
    return r;
}
