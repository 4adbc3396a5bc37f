// SPDX-License-Identifier: GPL-2.0-or-later
// Measures the host on the real PC, for scripts/measure-host.sh:
//   vorn_hostmeasure title SINCE    ms from SINCE (seconds since the epoch, as bash's
//                                   EPOCHREALTIME) until the window shows the whole title
//   vorn_hostmeasure pauses N       lateness of N pauses' delays against their real-time deadlines
//   vorn_hostmeasure latency N      N tones, then the audio renderer's account of its latency
//   vorn_hostmeasure wake N         N tones each after a silence long enough for the audio
//                                   device's thread to park: the first tone's latency
//   vorn_hostmeasure game           the whole game, keys from outside (xdotool): a line with
//                                   the CPU taken by each phase as the next one begins
//   vorn_hostmeasure sleeps N       N bare sleeps as long as an audio block: the CPU one
//                                   wake-up of a thread costs on this machine
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "game/Globals.h"
#include "dos/Graph.h"
#include "pc/Machine.h"
#include "dos/System.h"
#include "game/Vorngame.h"
#include "frontends/sdl/AudioOut.h"
#include "frontends/sdl/HostPc.h"

namespace {

// The program entries below are plain functions; they find the host and the count here.
host::HostPc* hostPc = nullptr;
int count = 0;
std::vector<double> latenessMs;

constexpr Word PauseUnits[] = {5, 1, 2, 5, 3, 12};  // of 25 ms, as the game's Pause hands them on
constexpr Word PauseUnitMs = 25;
constexpr int SettleMs = 200;
constexpr int AudioSettleMs = 1500;           // the device's rate is measured over its first second
constexpr std::uint8_t TitleLastColour = 12;  // "CONTROLS", the title's last text
constexpr int TitleLastTop = 400, TitleLastBottom = 440;

void OpenWindow() {
    RegisterBGIdriver(LinkedEGAVGA);
    Integer driver = 0, mode = 0;
    InitGraph(driver, mode, "");
}

void Pauses() {
    OpenWindow();
    Delay(SettleMs);
    for (int i = 0; i < count; ++i) {
        // Something changes before each wait, so that presenting is part of it, as in play.
        PutPixel(static_cast<Integer>(i % Framebuffer::Width), 10, static_cast<Word>(1 + i % 15));
        Delay(static_cast<Word>(PauseUnits[i % std::size(PauseUnits)] * PauseUnitMs));
        Micros late = hostPc->Clock().Now() - hostPc->RealTimeOf(Machine::Current().Now());
        latenessMs.push_back(static_cast<double>(late) / 1000);
    }
}

void Tones() {
    OpenWindow();
    // A tone through the settling, so that the device runs while its pace is learnt.
    Sound(100);
    Delay(AudioSettleMs);
    NoSound();
    for (int i = 0; i < count; ++i) {
        Sound(static_cast<Word>(200 + 10 * i));
        Delay(20);
        NoSound();
        Delay(30);
    }
    Delay(SettleMs);
}

constexpr Word WakeSilenceMs = 2500;  // the sound dies away, then the device's thread parks

void WakeTones() {
    OpenWindow();
    Sound(100);
    Delay(AudioSettleMs);
    NoSound();
    for (int i = 0; i < count; ++i) {
        Delay(WakeSilenceMs);
        Sound(static_cast<Word>(400 + 10 * i));
        Delay(100);
        NoSound();
    }
    Delay(SettleMs);
}

Micros CpuTime(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<Micros>(t.tv_sec) * MicrosPerSecond + static_cast<Micros>(t.tv_nsec) / 1000;
}

// The game's phases as its globals and screen show them, each frame the window presents. A bot
// of globals keeps the game moving through all of them: the cannon stands under the helicopter
// (so that every shot hits), the first hit ends the wave (the prize game follows), and after
// the prize game one laser is left (GAME OVER follows).
class PhaseWatch {
public:
    void Frame(const Framebuffer& fb) {
        const std::string phase = PhaseOf(fb);
        if (phase == "play") Steer();
        if (phase == phase_) return;
        Micros real = hostPc->Clock().Now(), process = CpuTime(CLOCK_PROCESS_CPUTIME_ID),
               game = CpuTime(CLOCK_THREAD_CPUTIME_ID);
        if (!phase_.empty()) {
            double span = static_cast<double>(real - since_);
            std::printf("%s: %.1f s, process %.2f %% of a core, game thread %.2f %%\n",
                        phase_.c_str(), span / MicrosPerSecond,
                        100.0 * static_cast<double>(process - process_) / span,
                        100.0 * static_cast<double>(game - game_) / span);
        }
        std::printf("phase %s\n", phase.c_str());
        std::fflush(stdout);
        phase_ = phase;
        since_ = real;
        process_ = process;
        game_ = game;
    }

private:
    static constexpr std::uint8_t TitleBackground = 0, PlayBackground = 3, PrizeBackground = 1;
    static constexpr Integer FirstBlastStep = 20;  // the explosion's passes count down to it

    const char* PhaseOf(const Framebuffer& fb) {
        const std::uint8_t background = fb.BackgroundColour();
        if (background == PrizeBackground) {
            prizeSeen_ = true;
            return "prize";
        }
        if (background == TitleBackground)
            return !CannonImage ? "title" : (LasersLeft == 0 ? "gameover" : "title again");
        if (background == PlayBackground && BlastStep >= FirstBlastStep) return "explosion";
        return "play";
    }

    void Steer() {
        CannonX = static_cast<Integer>(HeliX + HeliCannonOffset);
        if (!prizeSeen_ && HelicoptersLeft > 1) HelicoptersLeft = 1;
        if (prizeSeen_ && LasersLeft > 1) LasersLeft = 1;
    }

    // The cannon's middle (35 pixels in) under the middle of the helicopter's yellow body (124
    // pixels into its image).
    static constexpr Integer HeliCannonOffset = 124 - 35;
    std::string phase_;
    bool prizeSeen_ = false;
    Micros since_ = 0, process_ = 0, game_ = 0;
};

// A thread that only sleeps and wakes, at the audio device's pace: what each wake-up costs.
int Sleeps() {
    constexpr std::chrono::microseconds Block{host::AudioBlockFrames * MicrosPerSecond /
                                              host::AudioRate};
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    for (int i = 0; i < count; ++i) std::this_thread::sleep_for(Block);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    const double ns = static_cast<double>(end.tv_sec - start.tv_sec) * 1e9 +
                      static_cast<double>(end.tv_nsec - start.tv_nsec);
    std::printf("%d sleeps of %lld us: %.1f us of CPU a wake-up\n", count,
                static_cast<long long>(Block.count()), ns / 1000 / count);
    return 0;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

double EpochMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 2 && std::string(argv[1]) == "game")) {
        std::fprintf(stderr,
                     "usage: %s title SINCE | pauses N | latency N | wake N | sleeps N | game\n",
                     argv[0]);
        return 2;
    }
    std::string what = argv[1];
    if (what == "sleeps") {
        count = std::max(std::atoi(argv[2]), 1);
        return Sleeps();
    }
    host::HostPc pc;
    hostPc = &pc;
    if (what == "title") {
        const double since = std::atof(argv[2]) * 1000;
        double shownAfter = -1;
        pc.OnPresent([&](const Framebuffer& fb, Micros) {
            for (int y = TitleLastTop; y <= TitleLastBottom; ++y)
                for (int x = 0; x < Framebuffer::Width; ++x)
                    if (fb.Get(x, y) == TitleLastColour && shownAfter < 0)
                        shownAfter = EpochMs() - since;
            if (shownAfter >= 0) throw ProgramHalt{0};
        });
        pc.Run(VorngameProgram);
        std::printf("title shown after %.1f ms\n", shownAfter);
        return shownAfter < 0;
    }
    if (what == "game") {
        PhaseWatch watch;
        pc.OnPresent([&](const Framebuffer& fb, Micros) { watch.Frame(fb); });
        return pc.Run(VorngameProgram);
    }
    count = std::atoi(argv[2]);
    if (what == "pauses") {
        if (pc.Run(Pauses) != 0 || latenessMs.empty()) return 1;
        std::printf("%zu delays: lateness median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                    latenessMs.size(), Percentile(latenessMs, 0.5), Percentile(latenessMs, 0.99),
                    Percentile(latenessMs, 1.0));
        return 0;
    }
    if (what == "latency" || what == "wake") {
        if (pc.Run(what == "wake" ? WakeTones : Tones) != 0) return 1;
        host::AudioReport r = pc.Audio();
        if (!r.open) return 1;
        std::printf(
            "audio %d Hz, blocks of %d: scheduled latency %.1f ms; %llu events, mean %.1f ms, "
            "max %.1f ms, late %llu, dropped %llu; parked %llu times\n",
            r.rate, r.blockFrames, static_cast<double>(r.latency) / 1000,
            static_cast<unsigned long long>(r.events), r.meanLatencyMs, r.maxLatencyMs,
            static_cast<unsigned long long>(r.late), static_cast<unsigned long long>(r.dropped),
            static_cast<unsigned long long>(r.parks));
        return 0;
    }
    std::fprintf(stderr, "%s: unknown measurement %s\n", argv[0], what.c_str());
    return 2;
}
