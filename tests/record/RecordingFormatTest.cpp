// SPDX-License-Identifier: GPL-2.0-or-later
// Recordings as files: what is written reads back the same, byte for byte and key for key;
// anything else (another version, a cut, damage, impossible times and counts) is refused with
// the line that is wrong, never misread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include "pc/PcKeys.h"
#include "record/Recording.h"
#include "record/RecordingFile.h"

namespace {

// The bytes of a few keys as the keyboard sends them: a tap, an arrow held with its repeats,
// and an arrow let go.
std::vector<KeyByte> SomeKeys() {
    std::vector<KeyByte> bytes = {{1'500'000, 0x39}, {1'560'000, 0xB9}};
    Micros t = 2'000'000;
    for (int i = 0; i < 40; ++i, t += 33'333) {
        bytes.push_back({t, ScanPrefixExtended});
        bytes.push_back({t + 1000, 0x4D});
    }
    bytes.push_back({t, ScanPrefixExtended});
    bytes.push_back({t + 1000, 0xCD});
    bytes.push_back({t + 90'000, 0x01});
    return bytes;
}

Recording SomeRecording(const std::vector<KeyByte>& bytes = SomeKeys()) {
    Recording r;
    r.program = "1.0.0";
    r.settings = {true, false, 45'296'123'456};
    KeyLog log;
    for (const KeyByte& b : bytes) log.Add(b.at, b.byte);
    r.keys = log.Lines();
    r.end = {EndKind::Halt,         0,    log.LastTime() + 5000,
             0x0123456789abcdefull, 1234, 0xfedcba9876543210ull};
    return r;
}

// Written as the game goes: marks between the key lines say how far the file was written, each
// with the screen and the sound then and a check of the text before it.
Recording MarkedRecording() {
    Recording r = SomeRecording();
    // After the tap; after the arrow let go of; at the end.
    r.marks = {{2, 1'900'000, 0x89abcdef, 0x01234567},
               {5, 3'400'000, 0x00000001, 0xfffffffe},
               {r.keys.size(), r.end.time, 0x12345678, 0x9abcdef0}};
    return r;
}

std::vector<KeyByte> Expand(const Recording& r) {
    std::vector<KeyByte> out;
    KeyCursor c(r.keys);
    while (auto b = c.Next()) out.push_back(*b);
    return out;
}

bool SameBytes(const std::vector<KeyByte>& a, const std::vector<KeyByte>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].at != b[i].at || a[i].byte != b[i].byte) return false;
    return true;
}

// The text with its check line made to fit, so that damage reaches the parts beneath.
std::string Recheck(std::string text) {
    std::size_t at = text.rfind("check ");
    if (at == std::string::npos) return text;
    std::string body = text.substr(0, at);
    std::uint64_t h = DigestStart;
    for (char c : body) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 0x100000001b3ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return body + "check " + hex + "\n";
}

TEST(RecordingFormat, WrittenAndReadBackTheSameKeyForKey) {
    const std::vector<KeyByte> keys = SomeKeys();
    Recording r = SomeRecording(keys);
    // The held arrow's 40 repeats are one line.
    EXPECT_LE(r.keys.size(), 6u);
    std::string text = FormatRecording(r);
    std::string error;
    auto back = ParseRecording(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->program, r.program);
    EXPECT_EQ(back->settings.soundCard, r.settings.soundCard);
    EXPECT_EQ(back->settings.periodDrawing, r.settings.periodDrawing);
    EXPECT_EQ(back->settings.timeOfDay, r.settings.timeOfDay);
    EXPECT_EQ(back->end, r.end);
    EXPECT_TRUE(SameBytes(Expand(*back), keys));
    EXPECT_EQ(FormatRecording(*back), text);
}

// A prefix whose code comes more than 71 minutes later (no keyboard does that, but a line holds
// no longer a time between them) stands on a line of its own.
TEST(RecordingFormat, APrefixLongBeforeItsCodeStandsAlone) {
    const std::vector<KeyByte> bytes = {{1000, ScanPrefixExtended},
                                        {1000 + 5'000'000'000ull, 0x4B}};
    Recording r = SomeRecording(bytes);
    EXPECT_EQ(r.keys.size(), 2u);
    std::string error;
    auto back = ParseRecording(FormatRecording(r), error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(SameBytes(Expand(*back), bytes));
}

TEST(RecordingFormat, PrefixWaitingForItsCodeIsKept) {
    Recording r = SomeRecording({{1000, 0x1C}, {5000, ScanPrefixExtended}});
    std::string error;
    auto back = ParseRecording(FormatRecording(r), error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(SameBytes(Expand(*back), {{1000, 0x1C}, {5000, ScanPrefixExtended}}));
}

TEST(RecordingFormat, SavedByRenamingIntoPlace) {
    // A folder of this process's own: test runs side by side never share it.
    auto dir = std::filesystem::temp_directory_path() /
               ("vorn-recording-save-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string path = (dir / "game.vrec").string();
    std::ofstream(path) << "an older file";
    std::string error;
    ASSERT_TRUE(SaveRecording(path, SomeRecording(), error)) << error;
    auto back = LoadRecording(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->end, SomeRecording().end);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    EXPECT_FALSE(
        SaveRecording((dir / "no-such-folder" / "x.vrec").string(), SomeRecording(), error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos);
    EXPECT_FALSE(LoadRecording((dir / "missing.vrec").string(), error));
    EXPECT_NE(error.find("missing.vrec: cannot be read"), std::string::npos);
    std::filesystem::remove_all(dir);
}

struct Refusal {
    const char* name;
    std::string (*edit)(std::string);
    const char* says;
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return Recheck(text);
}

const Refusal Refusals[] = {
    {"OtherFormatVersion",
     [](std::string t) { return Replace(t, "vorngame-recording 2", "vorngame-recording 3"); },
     "line 1: recording format version 3; this program reads versions 1 to 2"},
    {"NotARecording", [](std::string) { return std::string("\x89PNG\r\n\x1a\n..."); },
     "line 1: not a Vorngame recording"},
    {"SomethingElseEntirely", [](std::string) { return std::string("hello world\n"); },
     "line 1: not a Vorngame recording"},
    {"Empty", [](std::string) { return std::string(); }, "the file is cut off"},
    {"CutAfterTheKeys", [](std::string t) { return t.substr(0, t.find("end ")); },
     "the file is cut off"},
    {"LastNewlineCut", [](std::string t) { return t.substr(0, t.size() - 1); },
     "the file is cut off"},
    {"DigitChanged", [](std::string t) { return t.replace(t.find("1500000 39") + 8, 2, "38"); },
     "the file is damaged"},
    {"EndBeforeTheLastByte",
     [](std::string t) {
         std::size_t at = t.find("end halt 0 ");
         return Recheck(t.replace(at, t.find('\n', at) - at, "end halt 0 1"));
     },
     "the end comes before the last key byte"},
    {"HugeRepeatCount",
     [](std::string t) {
         std::size_t star = t.find(" *");
         return Recheck(t.replace(star, t.find('\n', star) - star, " *9999999999999999999"));
     },
     "longer than a recording can be"},
    {"NegativeTime", [](std::string t) { return Replace(t, "1500000 39", "-1500000 39"); },
     "a time in microseconds and two hex digits"},
    {"TimeOfDayPastMidnight",
     [](std::string t) { return Replace(t, "time-of-day 45296123456", "time-of-day 86400000000"); },
     "time of day out of range"},
    {"ExitCodeOutOfRange", [](std::string t) { return Replace(t, "end halt 0", "end halt 256"); },
     "exit code out of range"},
    {"UnfoldedRepeat",
     [](std::string t) {
         std::size_t keys = t.find("keys\n") + 5;
         std::string first = t.substr(keys, t.find('\n', keys) - keys + 1);
         return Recheck(t.insert(keys, first));
     },
     "written as a repeat"},
    {"TextAfterTheCheck", [](std::string t) { return t + "more\n"; }, "follows the check line"},
};

class RecordingRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(RecordingRefused, WithTheLineAndTheReason) {
    std::string error;
    EXPECT_FALSE(ParseRecording(GetParam().edit(FormatRecording(SomeRecording())), error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingRefused, ::testing::ValuesIn(Refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Thousands of damaged files: random bytes changed, inserted or removed, cuts anywhere, with
// the check line left as it was and made to fit. Each is refused with a line number, or reads
// as exactly what its text says (written again, it is the same text), or, written as the game
// went, as what it says up to a mark.
TEST(RecordingFormat, DamagedFilesAreRefusedNeverMisread) {
    for (const Recording& made : {SomeRecording(), MarkedRecording()}) {
        const std::string good = FormatRecording(made);
        std::mt19937 rng(1234);
        auto pick = [&](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n)(rng);
        };
        const std::string alphabet = "0123456789abcdef *-\nkeysendhalthost\xff\x00";
        int refused = 0, accepted = 0;
        for (int trial = 0; trial < 4000; ++trial) {
            std::string t = good;
            int edits = 1 + static_cast<int>(pick(3));
            for (int e = 0; e < edits; ++e) {
                std::size_t at = pick(t.size() - 1);
                char c = rng() % 3 ? alphabet[pick(alphabet.size() - 1)] : static_cast<char>(rng());
                switch (pick(3)) {
                    case 0:
                        t[at] = c;
                        break;
                    case 1:
                        t.insert(t.begin() + static_cast<long>(at), c);
                        break;
                    case 2:
                        t.erase(at, 1 + pick(8));
                        break;
                    default:
                        t.resize(at);
                        break;
                }
                if (t.empty()) t = "x";
            }
            for (const std::string& damaged : {t, Recheck(t)}) {
                std::string error;
                auto r = ParseRecording(damaged, error);
                if (!r) {
                    ++refused;
                    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
                } else {
                    ++accepted;
                    if (r->end.how == EndKind::Cut)
                        ASSERT_EQ(damaged.rfind(FormatRecording(*r), 0), 0u);
                    else
                        ASSERT_EQ(FormatRecording(*r), damaged);
                }
            }
        }
        // Raw damage never gets past the check line; some damage made to fit is still a recording.
        EXPECT_GT(refused, 4000);
        EXPECT_GT(accepted, 0);
    }
}

}  // namespace

TEST(RecordingFormat, MarksAreWrittenAndReadBackAndThePiecesJoinedAreTheText) {
    Recording r = MarkedRecording();
    std::string text = FormatRecording(r);
    EXPECT_NE(text.find("\nmark 340000 89abcdef 01234567 "), std::string::npos) << text;
    std::string error;
    auto back = ParseRecording(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->marks, r.marks);
    EXPECT_EQ(back->end, r.end);
    EXPECT_EQ(FormatRecording(*back), text);
    // As the recorder hands them out.
    RecordingText pieces;
    std::string joined = pieces.Header(r);
    std::size_t from = 0;
    for (const JournalMark& m : r.marks) {
        joined += pieces.Block(
            {r.keys.begin() + static_cast<long>(from), r.keys.begin() + static_cast<long>(m.lines)},
            m);
        from = m.lines;
    }
    joined += pieces.End({r.keys.begin() + static_cast<long>(from), r.keys.end()}, r.end);
    EXPECT_EQ(joined, text);
}

// Wherever the writing stopped (a killed process, the power gone), the file is the recording up
// to its last whole mark, which ends there; before any mark there is nothing to replay.
TEST(RecordingFormat, AJournalCutAtEveryByteEndsAtItsLastWholeMark) {
    Recording r = MarkedRecording();
    const std::string text = FormatRecording(r);
    std::vector<std::size_t> markEnds;  // where each mark's line ends
    for (std::size_t at = text.find("\nmark "); at != std::string::npos;
         at = text.find("\nmark ", at + 1))
        markEnds.push_back(text.find('\n', at + 1) + 1);
    ASSERT_EQ(markEnds.size(), r.marks.size());
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        std::string error;
        auto back = ParseRecording(text.substr(0, cut), error);
        std::size_t whole = 0;
        while (whole < markEnds.size() && markEnds[whole] <= cut) ++whole;
        if (whole == 0) {
            ASSERT_FALSE(back) << "cut at " << cut;
            EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
            continue;
        }
        ASSERT_TRUE(back) << "cut at " << cut << ": " << error;
        const JournalMark& last = r.marks[whole - 1];
        EXPECT_EQ(back->end, CutEnd(last)) << "cut at " << cut;
        EXPECT_EQ(back->end.how, EndKind::Cut);
        EXPECT_EQ(back->keys.size(), last.lines);
        EXPECT_EQ(FormatRecording(*back), text.substr(0, markEnds[whole - 1]));
    }
}

TEST(RecordingFormat, MarksOutOfPlaceOrDamagedAreRefused) {
    const std::string text = FormatRecording(MarkedRecording());
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    std::string v1 = Replace(text, "vorngame-recording 2", "vorngame-recording 1");
    Recording marked = SomeRecording();  // the tap let go of after a mark that says it came before
    marked.marks = {{1, 1'600'000, 0, 0}};
    std::string early = FormatRecording(marked);
    std::string damaged = text;
    damaged[damaged.find("mark ") - 3] ^= 1;  // a key line before the first mark
    const Case cases[] = {
        {"a mark in version 1", Recheck(v1), "a key line is"},
        {"a key byte before the mark above it", early, "before the mark above it"},
        {"damage before a mark", damaged, "the check digest does not match"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseRecording(c.text, error)) << c.name;
        EXPECT_EQ(error.rfind("line ", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}
