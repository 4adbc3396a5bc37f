// SPDX-License-Identifier: GPL-2.0-or-later
// What recorded games cost. Replaying: a kept game of about three minutes replayed on the
// simulated PC to its end, nothing rendered. Recording: what the recorder does while a game is
// played (every keyboard byte kept, every sound event taken into the digest, the file's text
// made at the end), for an hour of busy play, as a share of one core; and that hour's size.
#include <benchmark/benchmark.h>

#include <chrono>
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

void RecordAnHourOfPlay(benchmark::State& state) {
    const PlayedHour& hour = Hour();
    std::size_t size = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        KeyLog log;
        for (const KeyByte& b : hour.bytes) log.Add(b.at, b.byte);
        SoundDigest sound;
        for (const SoundEvent& e : hour.sounds) sound.Add(e);
        Recording r;
        r.program = VORN_VERSION;
        r.keys = log.Lines();
        r.end = {EndKind::Host, 0, hour.length, 0, sound.Count(), sound.Value()};
        std::string text = FormatRecording(r);
        benchmark::DoNotOptimize(text.data());
        size = text.size();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double perHour = seconds / static_cast<double>(state.iterations());
    state.counters["key_bytes"] = static_cast<double>(hour.bytes.size());
    state.counters["sound_events"] = static_cast<double>(hour.sounds.size());
    state.counters["file_bytes"] = static_cast<double>(size);
    state.counters["core_percent"] = 100 * perHour / 3600;
}
BENCHMARK(RecordAnHourOfPlay)->Unit(benchmark::kMillisecond);

}  // namespace
