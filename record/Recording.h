// SPDX-License-Identifier: GPL-2.0-or-later
// A recorded game: the PC's settings, every byte the keyboard delivered to port 0x60 with its
// machine time, marks of how far it was written while the game went on, and how the program
// ended. The machine is deterministic given these, so a recording replays to the same pixel and
// the same sound event. The text format is described in docs/recordings.md; it is versioned, and
// a reader refuses versions it does not know.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/Time.h"
#include "record/Digest.h"
#include "record/KeyLog.h"

inline constexpr std::string_view RecordingMagic = "vorngame-recording";
inline constexpr int RecordingFormatVersion = 2;       // the one written
inline constexpr int FirstRecordingFormatVersion = 1;  // still read: no marks
// Nothing sensible is longer; a bigger file is damaged or not a recording.
inline constexpr std::size_t MaxRecordingFileBytes = 64u << 20;
inline constexpr Micros MaxRecordedTime = 30ull * 24 * 3600 * MicrosPerSecond;
inline constexpr std::size_t MaxRecordingLineChars = 128;
// A mark keeps this much of each digest (the low bits): enough to tell a replay gone its own way.
inline constexpr std::uint64_t MarkDigestMask = 0xFFFFFFFFull;

struct RecordedSettings {
    bool soundCard = true;      // an AdLib-compatible card at 0x388
    bool periodDrawing = true;  // drawing takes the time it took on the period PC
    Micros timeOfDay = 0;       // the PC's clock at the start, microseconds since midnight
};

enum class EndKind : std::uint8_t {
    Halt,  // the program halted with `code`
    Host,  // the player's PC ended it (window closed, a signal); `code` is the process's
    Cut,   // the file stops after its last mark: the rest was never written (the process was
           // killed, the power lost); `time` is the mark's
};

// How the game ended and what it showed and sounded until then. A cut recording knows only
// what its last mark kept: no count of sound events, the digests' low bits.
struct RecordedEnd {
    EndKind how = EndKind::Halt;
    int code = 0;
    Micros time = 0;
    std::uint64_t screen = 0;  // ScreenDigest at the end
    std::uint64_t sounds = 0;  // how many sound events
    std::uint64_t sound = 0;   // SoundDigest of all of them
    bool operator==(const RecordedEnd&) const = default;
};

// How far the recording was written while the game went on: every key byte up to `time` stands
// in the `lines` key lines before it; the screen and the sound then, as a cut end keeps them.
struct JournalMark {
    std::size_t lines = 0;
    Micros time = 0;
    std::uint64_t screen = 0;
    std::uint64_t sound = 0;
    bool operator==(const JournalMark&) const = default;
};

struct Recording {
    int version = RecordingFormatVersion;
    std::string program;  // the version of the program that recorded it
    RecordedSettings settings;
    std::vector<KeyLine> keys;
    std::vector<JournalMark> marks;
    RecordedEnd end;
};

// The end as a mark keeps it (the end itself, unless it is a cut).
RecordedEnd AsKept(RecordedEnd e);
RecordedEnd CutEnd(const JournalMark& mark);

std::string FormatRecording(const Recording& r);
// Nothing, with `error` saying which line is wrong and why, unless the text is a whole
// recording of a version this program reads, or one of version 2 that stops short after a mark
// (then its end is a cut at the last mark).
std::optional<Recording> ParseRecording(std::string_view text, std::string& error);

// A recording's text made as the game goes: the header, blocks of key lines each closed by a
// mark, then the last key lines and the end. Joined, the pieces are FormatRecording's text.
class RecordingText {
public:
    std::string Header(const Recording& r);
    std::string Block(const std::vector<KeyLine>& lines, const JournalMark& mark);
    std::string End(const std::vector<KeyLine>& lines, const RecordedEnd& end);

private:
    std::string Lines(const std::vector<KeyLine>& lines);
    std::string Closed(std::string text);  // added to the digest
    TextDigest digest_;
    Micros keysEnd_ = 0;  // the time of the last key byte so far
};
