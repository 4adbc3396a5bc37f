// SPDX-License-Identifier: GPL-2.0-or-later
// Recorded games: a game recorded on the PC replays on the simulated PC to the same end, the
// same screen and the same sound events; the recordings kept beside the tests still end as they
// were recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>

#include "record/Replay.h"
#include "frontends/sim/ReplaySession.h"
#include "support/GameSession.h"

using namespace testing_support;

std::ostream& operator<<(std::ostream& os, const RecordedEnd& e) {
    return os << (e.how == EndKind::Halt ? "halt " : "host ") << e.code << " at " << e.time
              << " screen " << std::hex << e.screen << " sound " << std::dec << e.sounds << " "
              << std::hex << e.sound << std::dec;
}

namespace {

// Keys at machine times, as a player typed them.
using KeyScript = std::function<void(Simulation&)>;

struct RecordedCase {
    const char* name;
    bool soundCard;
    bool periodDrawing;
    KeyScript keys;
    Micros stopAt;  // the host ends it here if the program has not halted by then
    EndKind how;
    int code;
};

void Play(Simulation& sim, Micros from) {
    sim.Tap(keys::Enter, from);              // past the title
    sim.Press(keys::Right, from + Ms(400));  // held: its repeats
    sim.Release(keys::Right, from + Ms(1900));
    sim.Tap(keys::Space, from + Ms(2000), Ms(300));  // a shot
    sim.Press(keys::Keypad4, from + Ms(9000));
    sim.Release(keys::Keypad4, from + Ms(9800));
    sim.Tap(keys::Space, from + Ms(10000), Ms(300));
}

const RecordedCase Cases[] = {
    {"EscAfterTwoShots", true, true,
     [](Simulation& s) {
         Play(s, Ms(1000));
         s.Press(keys::Esc, Ms(20000));
     },
     Ms(60000), EndKind::Halt, 0},
    {"CtrlBreakOnTheTitle", true, true,
     [](Simulation& s) {
         s.Press(keys::LeftCtrl, Ms(800));
         s.Tap(keys::Break, Ms(900));
     },
     Ms(60000), EndKind::Halt, 255},
    {"WindowClosedDuringAShotOnTheSpeaker", false, true, [](Simulation& s) { Play(s, Ms(700)); },
     Ms(11500), EndKind::Host, 0},
    {"EscWithoutDrawingCost", true, false,
     [](Simulation& s) {
         Play(s, Ms(500));
         s.Press(keys::Esc, Ms(14000));
     },
     Ms(60000), EndKind::Halt, 0},
};

class RecordedOnTheSimulatedPc : public ::testing::TestWithParam<RecordedCase> {};
void PrintTo(const RecordedCase& c, std::ostream* os) { *os << c.name; }

// Recorded while played, written out and read back, replayed on a fresh PC.
TEST_P(RecordedOnTheSimulatedPc, ReplaysToTheSameEndScreenAndSound) {
    const RecordedCase& c = GetParam();
    SimOptions options;
    options.machine.fmCard = c.soundCard;
    options.machine.periodDrawing = c.periodDrawing;
    options.machine.startTimeOfDay = Ms(13 * 3600 * 1000.0 + 4321.5);
    Recording recorded;
    int lasers = 0;
    {
        Simulation played(options);
        Recorder recorder(played.Pc(), "test");
        c.keys(played);
        played.Start(VorngameProgram);
        played.RunUntil(c.stopAt);
        recorded = FinishRecording(played, recorder);
        lasers = LasersLeft;
    }
    ASSERT_EQ(recorded.end.how, c.how);
    ASSERT_EQ(recorded.end.code, c.code);
    EXPECT_GT(recorded.end.sounds, 0u);

    std::string error;
    auto read = ParseRecording(FormatRecording(recorded), error);
    ASSERT_TRUE(read) << error;
    ReplaySession replay(*read, VorngameProgram);
    EXPECT_EQ(replay.RunToEnd(), recorded.end);
    EXPECT_EQ(LasersLeft, lasers);
}

// The program stops twice at one machine time when a wait ends and the next begins with only
// tones set between them; a host that ended it at the second stop is replayed to that one.
TEST(RecordedOnTheSimulatedPc, EndedBetweenTwoStopsAtOneTimeReplaysToTheLaterOne) {
    // A tone set at the very end of a wait, during the first shot's climb.
    Micros t = 0;
    {
        Simulation probe;
        Play(probe, Ms(800));
        probe.Start(VorngameProgram);
        probe.RunUntil(Ms(4000));
        std::size_t before = probe.Sounds().size();
        ASSERT_TRUE(probe.RunUntil([&] { return probe.Sounds().size() > before; }, Ms(9000)));
        t = probe.Sounds().back().time;
    }
    Recording recorded;
    {
        Simulation played;
        Recorder recorder(played.Pc(), "test");
        Play(played, Ms(800));
        played.Start(VorngameProgram);
        played.RunUntil(t);
        std::size_t atFirstStop = played.Sounds().size();
        ASSERT_TRUE(played.RunUntil([&] { return played.Sounds().size() > atFirstStop; }, t + 1));
        ASSERT_EQ(played.Now(), t) << "no second stop at the same time";
        recorded = FinishRecording(played, recorder);
    }
    ReplaySession replay(recorded, VorngameProgram);
    EXPECT_EQ(replay.RunToEnd(), recorded.end);
}

// A replay that has gone its own way does not end as recorded: another time of day (another
// flight), a key byte lost, the FM card missing.
TEST(RecordedOnTheSimulatedPc, AReplayThatDiffersIsNoticed) {
    const RecordedCase& c = Cases[0];
    SimOptions options;
    Recording recorded;
    {
        Simulation played(options);
        Recorder recorder(played.Pc(), "test");
        c.keys(played);
        played.Start(VorngameProgram);
        played.RunUntil(c.stopAt);
        recorded = FinishRecording(played, recorder);
    }
    const std::function<void(Recording&)> changes[] = {
        [](Recording& r) { r.settings.timeOfDay += MicrosPerSecond; },
        [](Recording& r) { r.keys.erase(r.keys.begin() + 2); },
        [](Recording& r) { r.settings.soundCard = false; },
    };
    for (const auto& change : changes) {
        Recording other = recorded;
        change(other);
        ReplaySession replay(other, VorngameProgram);
        EXPECT_NE(replay.RunToEnd(), recorded.end);
    }
}

// A player's random keys as the player's PC takes them: at whatever moment the program stands
// in a wait or a drawing (a wait's very start included, when it has just read the port), each
// key at the earliest time it can still come, short space presses among them. The whole game
// replays exactly.
struct RandomGame {
    std::uint32_t seed;
    Micros length;
    int presses;  // at least, over the game
};

SoundDigest DigestOf(const std::vector<SoundEvent>& events) {
    SoundDigest d;
    for (const SoundEvent& e : events) d.Add(e);
    return d;
}

// With `journal`, the recording's text is also made as the host makes it: a mark every
// `markEvery` of machine time at one of the stops, the end at the end.
Recording PlayRandomKeys(const RandomGame& g, int& presses, std::string* journal = nullptr,
                         Micros markEvery = Ms(5000)) {
    const PcKey pool[] = {keys::Space,   keys::Space,     keys::Space,     keys::Left,
                          keys::Right,   keys::Keypad4,   keys::Keypad6,   keys::Keypad8,
                          keys::Keypad2, keys::NumLock,   keys::LeftCtrl,  keys::LeftShift,
                          keys::Tab,     keys::Backspace, keys::LeftAlt,   keys::Enter,
                          keys::Up,      keys::A,         keys::RightShift};
    std::mt19937 rng(g.seed);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
    std::uniform_int_distribution<Micros> shortHold(Ms(35), Ms(120)), gap(0, Ms(150));
    Simulation played;
    Recorder recorder(played.Pc(), "test");
    played.Start(VorngameProgram);
    std::vector<PcKey> held;
    presses = 0;
    if (journal) *journal = recorder.Begin();
    Micros nextMark = markEvery;
    while (played.Now() < g.length && !played.Halted()) {
        if (journal && played.Now() >= nextMark) {
            *journal += recorder.Mark(DigestOf(played.Sounds()));
            nextMark = played.Now() + markEvery;
        }
        Micros next = played.Now() + (held.empty() ? gap(rng) : shortHold(rng));
        // From then on, stops at one of the program's waits or drawings taken at random (a
        // wait just begun, a wait's end, a drawing), or half a second later within a wait.
        played.RunUntil([&] { return played.Now() >= next && rng() % 2 == 0; }, next + Ms(500));
        Micros at = played.Pc().EarliestInput();
        if (!held.empty() && rng() % 3 != 0) {
            std::size_t i = rng() % held.size();
            played.Release(held[i], at);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (PcKey k = pool[pick(rng)];
                   std::find(held.begin(), held.end(), k) == held.end()) {
            played.Press(k, at);
            held.push_back(k);
            ++presses;
        }
    }
    Recording r = FinishRecording(played, recorder);
    if (journal) *journal += recorder.End(r.end.how, r.end.code, DigestOf(played.Sounds()));
    return r;
}

class RandomKeysAsTaken : public ::testing::TestWithParam<RandomGame> {};

TEST_P(RandomKeysAsTaken, ReplayExactly) {
    int presses = 0;
    Recording recorded = PlayRandomKeys(GetParam(), presses);
    EXPECT_GE(presses, GetParam().presses);
    std::string error;
    auto read = ParseRecording(FormatRecording(recorded), error);
    ASSERT_TRUE(read) << error;
    ReplaySession replay(*read, VorngameProgram);
    EXPECT_EQ(replay.RunToEnd(), recorded.end) << presses << " presses";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomKeysAsTaken,
                         ::testing::Values(RandomGame{1, Ms(20 * 60 * 1000), 1500},
                                           RandomGame{2, Ms(20 * 60 * 1000), 1500},
                                           RandomGame{3, Ms(20 * 60 * 1000), 1500}),
                         [](const auto& info) { return "seed" + std::to_string(info.param.seed); });

// Written as the game went and cut anywhere in its last block (a killed process, the power
// gone): it replays to its last whole mark, to the screen and sound the mark keeps.
TEST(RecordedOnTheSimulatedPc, AJournalCutAtEveryByteOfItsLastBlockReplaysToWhereItStops) {
    int presses = 0;
    std::string journal;
    Recording whole = PlayRandomKeys({4, Ms(60 * 1000), 50}, presses, &journal);
    ASSERT_EQ(journal, FormatRecording(whole));
    ASSERT_GE(whole.marks.size(), 10u);
    // The last block: the key lines after the mark before the last, the last mark, the end.
    const std::size_t lastMark = journal.rfind("\nmark ");
    const std::size_t blockStart =
        journal.find('\n', journal.rfind("\nmark ", lastMark - 1) + 1) + 1;
    std::optional<Recording> first, second;  // cut before and after the last mark's line ends
    for (std::size_t cut = blockStart; cut < journal.size(); ++cut) {
        std::string error;
        auto r = ParseRecording(journal.substr(0, cut), error);
        ASSERT_TRUE(r) << "cut at " << cut << ": " << error;
        ASSERT_EQ(r->end.how, EndKind::Cut);
        std::optional<Recording>& seen = r->marks.size() == whole.marks.size() ? second : first;
        if (!seen) seen = r;
        EXPECT_EQ(r->end, seen->end) << "cut at " << cut;
        EXPECT_TRUE(r->keys == seen->keys) << "cut at " << cut;
    }
    ASSERT_TRUE(first && second);
    for (const Recording& cut : {*first, *second}) {
        EXPECT_EQ(cut.end, CutEnd(cut.marks.back()));
        ReplaySession replay(cut, VorngameProgram);
        EXPECT_EQ(replay.RunToEnd(), cut.end) << "cut at the mark of " << cut.end.time;
    }
}

INSTANTIATE_TEST_SUITE_P(Games, RecordedOnTheSimulatedPc, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The recordings kept beside the tests (made again by scripts/rerecord.sh): each replays to its
// recorded end, and passes on the way through what it was recorded for.
struct KeptRecording {
    const char* file;
    const char* passes;
    bool (*seen)();
};

const KeptRecording Kept[] = {
    {"wave-and-prize.vrec", "the prize game and the new wave of 25",
     [] { return HelicoptersText == "25"; }},
    {"game-over.vrec", "the last laser gone and the black GAME OVER screen",
     [] { return LasersLeft == 0 && Machine::Current().Screen().BackgroundColour() == 0; }},
    {"esc.vrec", "a shot fired on the speaker", [] { return LasersText == "29"; }},
};

class KeptRecordings : public ::testing::TestWithParam<KeptRecording> {};
void PrintTo(const KeptRecording& k, std::ostream* os) { *os << k.file; }

TEST_P(KeptRecordings, ReplayToTheirRecordedEnd) {
    std::string error;
    auto recording = LoadRecording(std::string(VORN_RECORDINGS) + "/" + GetParam().file, error);
    ASSERT_TRUE(recording) << error;
    ReplaySession replay(*recording, VorngameProgram);
    EXPECT_TRUE(replay.Sim().RunUntil(GetParam().seen, recording->end.time))
        << "never saw " << GetParam().passes;
    EXPECT_EQ(replay.RunToEnd(), recording->end);
}

INSTANTIATE_TEST_SUITE_P(Files, KeptRecordings, ::testing::ValuesIn(Kept), [](const auto& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    std::erase(name, '-');
    return name;
});

}  // namespace
