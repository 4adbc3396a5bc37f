// How much faster than real time the simulated PC plays a whole game: the title, a wave of 30
// shots with the space bar held (some of them hit), GAME OVER, and the title again.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Globals.h"
#include "Vorngame.h"
#include "sim/Simulation.h"

namespace {

constexpr Micros Limit = Ms(3 * 3600 * 1000);

void CompleteGame(benchmark::State& state) {
    const bool periodDrawing = state.range(0) != 0;
    double virtualSeconds = 0, realSeconds = 0;
    int hits = 0;
    for (auto _ : state) {
        SimOptions options;
        options.machine.periodDrawing = periodDrawing;
        options.machine.startTimeOfDay = Ms(3600 * 1000 * 10.0);
        auto started = std::chrono::steady_clock::now();
        Simulation sim(options);
        sim.Start(VorngameProgram);
        sim.RunUntil([&] { return sim.Pc().WaitingForKey(); }, Limit);
        sim.Tap(keys::Enter, sim.Now() + Ms(100));
        sim.RunUntil([] { return CannonImage != nullptr && CannonX == 70; }, Limit);
        CannonX = 250;  // under the helicopter's first position, so that the wave has some hits
        sim.Press(keys::Space, sim.Now() + Ms(10));
        sim.RunUntil([] { return LasersLeft == 0; }, Limit);
        hits += 20 - HelicoptersLeft;
        // The space bar's repeats typed during the last shot end GAME OVER's wait; then the title.
        sim.Release(keys::Space, sim.Now() + Ms(10));
        sim.RunUntil([&] { return sim.Pc().WaitingForKey(); }, Limit);
        virtualSeconds += static_cast<double>(sim.Now()) / static_cast<double>(MicrosPerSecond);
        realSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    state.counters["times_real_time"] = virtualSeconds / realSeconds;
    state.counters["virtual_s_per_game"] = virtualSeconds / static_cast<double>(state.iterations());
    state.counters["hits_per_game"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}

BENCHMARK(CompleteGame)->Arg(1)->Arg(0)->ArgName("period_drawing")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
