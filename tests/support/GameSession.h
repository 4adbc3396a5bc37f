// SPDX-License-Identifier: GPL-2.0-or-later
// The real game on a simulated PC, with the few moves most game tests share.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "game/Globals.h"
#include "dos/Graph.h"
#include "game/Vorngame.h"
#include "frontends/sim/Simulation.h"
#include "dos/System.h"
#include "support/TestProgram.h"

namespace testing_support {

inline constexpr Micros GameLimit = Ms(3600 * 1000);

// A speaker tone as heard: its timer divisor, start and length.
struct HeardTone {
    std::uint16_t divisor;
    Micros start, length;
};

// The timer's divisor for a tone, from the PC's timer clock of 1193181 Hz.
inline std::uint16_t DivisorOf(Word hz) { return static_cast<std::uint16_t>(1193181u / hz); }

inline std::vector<HeardTone> SpeakerTones(const std::vector<SoundEvent>& events, Micros from = 0) {
    std::vector<HeardTone> tones;
    for (const SoundEvent& e : events) {
        if (e.time < from) continue;
        if (!tones.empty() && tones.back().length == 0)
            tones.back().length = e.time - tones.back().start;
        if (e.kind == SoundEvent::Kind::SpeakerTone) tones.push_back({e.divisor, e.time, 0});
    }
    return tones;
}

class GameSession {
public:
    explicit GameSession(SimOptions options = {}) : sim(options) {}

    void Start() { sim.Start(VorngameProgram); }

    bool RunUntil(const std::function<bool()>& condition, Micros limit = GameLimit) {
        return sim.RunUntil(condition, sim.Now() + limit);
    }
    bool ToKeyWait() {
        return RunUntil([this] { return sim.Pc().WaitingForKey(); });
    }
    // Starts the program and passes the title with a key: play begins.
    void StartPlaying() {
        Start();
        ASSERT_TRUE(ToKeyWait());
        sim.Tap(keys::Enter, sim.Now() + Ms(50));
        ASSERT_TRUE(RunUntil([] { return HelicoptersText == "20"; }));
    }
    // Runs until the speaker starts the tone of `hz`.
    bool UntilTone(Word hz, Micros limit = GameLimit) {
        return RunUntil([this, hz] { return sim.Pc().PcSpeaker().Divisor() == DivisorOf(hz); },
                        limit);
    }
    // Holds the space bar long enough for one turn to see it, and lets go before the next.
    void FireOnce() { sim.Tap(keys::Space, sim.Now() + Ms(10), Ms(300)); }
    // Fires one shot at the flight loop's second turn, while the first helicopter frame is up.
    void FireAtHelicopter() {
        ASSERT_TRUE(UntilTone(200));
        sim.Tap(keys::Space, sim.Now() + Ms(10), Ms(150));
    }
    std::uint8_t Shown(int x, int y) { return sim.Pc().Screen().Shown(x, y); }
    std::uint8_t Pixel(int x, int y) { return sim.Pc().Screen().Get(x, y); }
    // Pixels of value c in the rectangle, corners included.
    int Count(std::uint8_t c, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Pixel(x, y) == c;
        return n;
    }

    Simulation sim;
};

// Brings up the graphics as the start-up does, without the title, for tests of single routines.
inline void GraphicsUp() {
    ClearGlobals();
    for (const void* d : {LinkedCGA, LinkedEGAVGA, LinkedHERC, LinkedATT, LinkedPC3270})
        RegisterBGIdriver(d);
    for (const void* f : {LinkedGOTH, LinkedSANS, LinkedLITT, LinkedTRIP}) RegisterBGIfont(f);
    InitGraph(GraphDriver, GraphMode, "");
}

// Graphics up and the scene drawn, as when play begins.
inline void SceneUp() {
    GraphicsUp();
    SetBkColor(3);
    LasersLeft = 30;
    HelicoptersLeft = 20;
    DrawScene();
}

}  // namespace testing_support
