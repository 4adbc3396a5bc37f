// SPDX-License-Identifier: GPL-2.0-or-later
// How much faster than real time the simulated player's PC (FM card present, its register traffic
// worked, no sound rendered) plays a whole game: the title, a wave of 30 shots with the space bar
// held (some of them hit), GAME OVER, and the title again. The rate is virtual time over the CPU
// time of the game's own thread. The bench keeps itself on one core (see main).
#include <benchmark/benchmark.h>
#include <sched.h>

#include "game/Globals.h"
#include "game/Vorngame.h"
#include "frontends/sim/Simulation.h"

namespace {

constexpr Micros Limit = Ms(3 * 3600 * 1000);
constexpr Integer TitleLasers = 30;
constexpr Integer WaveHelicopters = 20;

bool AtTitle(Simulation& sim) { return sim.Pc().WaitingForKey() && LasersLeft == TitleLasers; }

// One whole game; false when it did not come back to the title.
bool PlayWholeGame(Simulation& sim, int& hits) {
    sim.Start(VorngameProgram);
    if (!sim.RunUntil([&] { return AtTitle(sim); }, Limit)) return false;
    sim.Tap(keys::Enter, sim.Now() + Ms(100));
    sim.RunUntil([] { return CannonImage != nullptr && CannonX == 70; }, Limit);
    CannonX = 250;  // under the helicopter's first position, so that the wave has some hits
    sim.Press(keys::Space, sim.Now() + Ms(10));
    if (!sim.RunUntil([] { return LasersLeft == 0; }, Limit)) return false;
    hits += WaveHelicopters - HelicoptersLeft;
    sim.Release(keys::Space, sim.Now() + Ms(10));
    // GAME OVER waits for a key, unless the space bar's repeats typed during the last shot
    // ended its wait already.
    if (!sim.RunUntil([&] { return sim.Pc().WaitingForKey(); }, Limit)) return false;
    if (!AtTitle(sim)) {
        sim.Tap(keys::Enter, sim.Now() + Ms(100));
        if (!sim.RunUntil([&] { return AtTitle(sim); }, Limit)) return false;
    }
    return true;
}

void CompleteGame(benchmark::State& state) {
    const bool periodDrawing = state.range(0) != 0;
    double virtualSeconds = 0, cpuSeconds = 0;
    int hits = 0;
    for (auto _ : state) {
        SimOptions options;
        options.machine.periodDrawing = periodDrawing;
        options.machine.startTimeOfDay = Ms(3600 * 1000 * 10.0);
        Simulation sim(options);
        if (!PlayWholeGame(sim, hits)) {
            state.SkipWithError("the game did not come back to the title");
            return;
        }
        virtualSeconds += static_cast<double>(sim.Now()) / static_cast<double>(MicrosPerSecond);
        cpuSeconds +=
            static_cast<double>(sim.ProgramCpuTime()) / static_cast<double>(MicrosPerSecond);
    }
    const auto games = static_cast<double>(state.iterations());
    state.counters["times_real_time"] = virtualSeconds / cpuSeconds;
    state.counters["game_thread_ms_per_game"] = 1000 * cpuSeconds / games;
    state.counters["virtual_s_per_game"] = virtualSeconds / games;
    state.counters["hits_per_game"] = hits / games;
}

BENCHMARK(CompleteGame)->Arg(1)->Arg(0)->ArgName("period_drawing")->Unit(benchmark::kMillisecond);

// The program's thread and the bench's take turns and never run at once: on one core each
// hand-over finds the caches warm, and the figure does not hang on where the system's scheduler
// puts either thread from one game to the next.
void KeepToOneCore() {
    int core = sched_getcpu();
    if (core < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(0, sizeof one, &one);
}

}  // namespace

int main(int argc, char** argv) {
    KeepToOneCore();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
