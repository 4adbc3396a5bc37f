// SPDX-License-Identifier: GPL-2.0-or-later
// Measures the host on the real PC, for scripts/measure-host.sh:
//   vorn_hostmeasure title SINCE    ms from SINCE (seconds since the epoch, as bash's
//                                   EPOCHREALTIME) until the window shows the whole title
//   vorn_hostmeasure pauses N       lateness of N pauses' delays against their real-time deadlines
//   vorn_hostmeasure latency N      N tones, then the audio renderer's account of its latency
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Graph.h"
#include "Machine.h"
#include "System.h"
#include "Vorngame.h"
#include "host/HostPc.h"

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
    Delay(AudioSettleMs);
    for (int i = 0; i < count; ++i) {
        Sound(static_cast<Word>(200 + 10 * i));
        Delay(20);
        NoSound();
        Delay(30);
    }
    Delay(SettleMs);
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s title SINCE | pauses N | latency N\n", argv[0]);
        return 2;
    }
    std::string what = argv[1];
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
    count = std::atoi(argv[2]);
    if (what == "pauses") {
        if (pc.Run(Pauses) != 0 || latenessMs.empty()) return 1;
        std::printf("%zu delays: lateness median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                    latenessMs.size(), Percentile(latenessMs, 0.5), Percentile(latenessMs, 0.99),
                    Percentile(latenessMs, 1.0));
        return 0;
    }
    if (what == "latency") {
        if (pc.Run(Tones) != 0) return 1;
        host::AudioReport r = pc.Audio();
        if (!r.open) return 1;
        std::printf(
            "audio %d Hz, blocks of %d: scheduled latency %.1f ms; %llu events, mean %.1f ms, "
            "max %.1f ms, late %llu, dropped %llu\n",
            r.rate, r.blockFrames, static_cast<double>(r.latency) / 1000,
            static_cast<unsigned long long>(r.events), r.meanLatencyMs, r.maxLatencyMs,
            static_cast<unsigned long long>(r.late), static_cast<unsigned long long>(r.dropped));
        return 0;
    }
    std::fprintf(stderr, "%s: unknown measurement %s\n", argv[0], what.c_str());
    return 2;
}
