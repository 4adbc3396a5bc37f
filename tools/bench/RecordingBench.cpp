// SPDX-License-Identifier: GPL-2.0-or-later
// What recorded games cost. Replaying: a kept game of about three minutes replayed on the
// simulated PC to its end, nothing rendered. Recording: what the recorder does while a game is
// played (every keyboard byte kept, every sound event taken into the digest, the file written
// as the game goes), for an hour of busy play, as a share of one core; and that hour's size.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "record/Recording.h"
#include "record/RecordingFile.h"
#include "record/Replay.h"
#include "game/Vorngame.h"
#include "frontends/sim/ReplaySession.h"

namespace {

void ReplayKeptGame(benchmark::State& state) {
    std::string error;
    auto recording = LoadRecording(VORN_RECORDINGS "/game-over.vrec", error);
    if (!recording) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        ReplaySession replay(*recording, VorngameProgram);
        if (!(replay.RunToEnd() == recording->end)) {
            state.SkipWithError("the replay did not end as recorded");
            return;
        }
    }
    state.counters["game_s"] = static_cast<double>(recording->end.time) / MicrosPerSecond;
}
BENCHMARK(ReplayKeptGame)->Unit(benchmark::kMillisecond);

// An hour of play with a key going down or up every 200 ms or so, held keys repeating.
struct PlayedHour {
    std::vector<KeyByte> bytes;
    std::vector<SoundEvent> sounds;
    Micros length = 0;
};

const PlayedHour& Hour() {
    static const PlayedHour hour = [] {
        const PcKey pool[] = {keys::Left, keys::Right, keys::Space, keys::Keypad4, keys::Keypad6};
        std::mt19937 rng(1607);
        Simulation sim;
        PlayedHour h;
        sim.Pc().WatchKeyBytes([&](Micros at, std::uint8_t b) { h.bytes.push_back({at, b}); });
        sim.Tap(keys::Enter, Ms(1000));
        std::exponential_distribution<double> gapMs(1.0 / 200);
        h.length = Ms(3600 * 1000);
        for (Micros t = Ms(2000); t < h.length;) {
            PcKey k = pool[rng() % std::size(pool)];
            Micros hold = Ms(gapMs(rng) * 4 + 1);
            sim.Press(k, t);
            sim.Release(k, t + hold);
            t += hold + Ms(gapMs(rng) + 1);
        }
        sim.Start(VorngameProgram);
        sim.RunUntil(h.length);
        h.sounds = sim.Sounds();
        return h;
    }();
    return hour;
}

// The process's CPU time (the journal's flushing thread's too): the flushes' waits for the disk
// cost no core.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// What the recorder and the journal do: each byte kept, each sound event digested, and every
// 5 s of play the key lines since with a mark (the screen's digest taken) appended to the file
// and flushed to the disk, then the end.
void RecordAnHourOfPlay(benchmark::State& state) {
    const PlayedHour& hour = Hour();
    constexpr Micros MarkEvery = 5 * MicrosPerSecond;
    const std::string path = "/tmp/vorn-bench-journal-" + std::to_string(getpid()) + ".vrec";
    std::size_t size = 0;
    double seconds = 0;
    Framebuffer screen;
    for (auto _ : state) {
        double start = CpuSeconds();
        std::string error;
        auto journal = RecordingJournal::Create(path, error);
        if (!journal) {
            state.SkipWithError(error.c_str());
            return;
        }
        KeyLog log;
        SoundDigest sound;
        RecordingText text;
        Recording r;
        r.program = VORN_VERSION;
        journal->Begin(text.Header(r));
        std::size_t byte = 0, event = 0;
        for (Micros t = MarkEvery; t <= hour.length; t += MarkEvery) {
            for (; byte < hour.bytes.size() && hour.bytes[byte].at <= t; ++byte)
                log.Add(hour.bytes[byte].at, hour.bytes[byte].byte);
            for (; event < hour.sounds.size() && hour.sounds[event].time <= t; ++event)
                sound.Add(hour.sounds[event]);
            std::vector<KeyLine> lines = log.TakeNew();
            JournalMark mark{log.Taken(), t, ScreenDigest(screen) & MarkDigestMask,
                             sound.Value() & MarkDigestMask};
            journal->Append(text.Block(lines, mark), t);
        }
        for (; byte < hour.bytes.size(); ++byte)
            log.Add(hour.bytes[byte].at, hour.bytes[byte].byte);
        for (; event < hour.sounds.size(); ++event) sound.Add(hour.sounds[event]);
        RecordedEnd end{EndKind::Host, 0, hour.length, ScreenDigest(screen), sound.Count(),
                        sound.Value()};
        if (!journal->Finish(text.End(log.TakeNew(), end))) {
            state.SkipWithError(journal->Failure().c_str());
            return;
        }
        seconds += CpuSeconds() - start;
        size = std::filesystem::file_size(path);
    }
    std::filesystem::remove(path);
    double perHour = seconds / static_cast<double>(state.iterations());
    state.counters["key_bytes"] = static_cast<double>(hour.bytes.size());
    state.counters["sound_events"] = static_cast<double>(hour.sounds.size());
    state.counters["marks"] = static_cast<double>(hour.length / MarkEvery);
    state.counters["file_bytes"] = static_cast<double>(size);
    state.counters["cpu_ms_an_hour"] = 1000 * perHour;
    state.counters["core_percent"] = 100 * perHour / 3600;
}
BENCHMARK(RecordAnHourOfPlay)->Unit(benchmark::kMillisecond);

}  // namespace
