// SPDX-License-Identifier: GPL-2.0-or-later
// A recorded game: the PC's settings, every byte the keyboard delivered to port 0x60 with its
// machine time, and how the program ended. The machine is deterministic given these, so a
// recording replays to the same pixel and the same sound event. The text format is described in
// docs/recordings.md; it is versioned, and a reader refuses any other version.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/Time.h"
#include "pc/Framebuffer.h"
#include "pc/SoundEvent.h"

inline constexpr std::string_view RecordingMagic = "vorngame-recording";
inline constexpr int RecordingFormatVersion = 1;
// Nothing sensible is longer; a bigger file is damaged or not a recording.
inline constexpr std::size_t MaxRecordingFileBytes = 64u << 20;
inline constexpr Micros MaxRecordedTime = 30ull * 24 * 3600 * MicrosPerSecond;
inline constexpr std::size_t MaxRecordingLineChars = 128;
inline constexpr std::size_t MaxBytesPerKeyLine = 2;  // a byte, or the 0xE0 prefix and its code
inline constexpr std::uint64_t DigestStart = 0xcbf29ce484222325ull;  // FNV-1a, 64 bits

struct RecordedSettings {
    bool soundCard = true;      // an AdLib-compatible card at 0x388
    bool periodDrawing = true;  // drawing takes the time it took on the period PC
    Micros timeOfDay = 0;       // the PC's clock at the start, microseconds since midnight
};

// One line of bytes, each after `delta` microseconds (from the previous byte, or from the
// start), the whole line happening `times` times in a row (a key's typematic repeats).
struct KeyLine {
    std::uint8_t count = 0;
    std::array<Micros, MaxBytesPerKeyLine> delta{};
    std::array<std::uint8_t, MaxBytesPerKeyLine> byte{};
    std::uint64_t times = 1;
    bool operator==(const KeyLine&) const = default;
};

enum class EndKind : std::uint8_t {
    Halt,  // the program halted with `code`
    Host,  // the player's PC ended it (window closed, a signal); `code` is the process's
};

// How the game ended and what it showed and sounded until then.
struct RecordedEnd {
    EndKind how = EndKind::Halt;
    int code = 0;
    Micros time = 0;
    std::uint64_t screen = 0;  // ScreenDigest at the end
    std::uint64_t sounds = 0;  // how many sound events
    std::uint64_t sound = 0;   // SoundDigest of all of them
    bool operator==(const RecordedEnd&) const = default;
};

struct Recording {
    std::string program;  // the version of the program that recorded it
    RecordedSettings settings;
    std::vector<KeyLine> keys;
    RecordedEnd end;
};

// A byte and the machine time it reached the port.
struct KeyByte {
    Micros at;
    std::uint8_t byte;
};

// Collects the bytes as they arrive, folding repeated lines into one.
class KeyLog {
public:
    void Add(Micros at, std::uint8_t byte);
    // The lines so far, a prefix waiting for its code included.
    std::vector<KeyLine> Lines() const;
    Micros LastTime() const { return last_; }

private:
    static void Append(std::vector<KeyLine>& lines, const KeyLine& line);
    std::vector<KeyLine> lines_;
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

// FNV-1a digests of what the screen shows and of the sound events, in order.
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

std::string FormatRecording(const Recording& r);
// Nothing, with `error` saying which line is wrong and why, unless the text is a whole
// recording of this format version.
std::optional<Recording> ParseRecording(std::string_view text, std::string& error);

// Written to a temporary file beside `path`, then renamed into place.
bool SaveRecording(const std::string& path, const Recording& r, std::string& error);
// Whether a recording could be saved there now (tried with the temporary file, then removed).
bool CanSaveRecording(const std::string& path, std::string& error);
// `error` names the file.
std::optional<Recording> LoadRecording(const std::string& path, std::string& error);
