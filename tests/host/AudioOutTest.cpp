// SPDX-License-Identifier: GPL-2.0-or-later
// The audio device in silence: after a stretch of it the device's thread parks, and whatever
// comes next (a tone, a pause of the game, the end) still gets through at once. And what the
// machine sends before the device is open (it opens once the start-up has time to spare).
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

#include "pc/Speaker.h"
#include "frontends/sdl/AudioOut.h"
#include "host/XSession.h"

namespace {

using namespace std::chrono_literals;

constexpr auto LongSilence =
    1500ms;                    // the sound's settling and the silence before a park, and more
constexpr auto Patience = 2s;  // a call that takes longer hangs the game
// Well above the usual latency, which scripts/measure-host.sh measures and a busy machine adds
// to: what is looked for here is a tone held back, not a slow machine.
constexpr double LatencyLimitMs = 150;

// A 440 Hz speaker tone, stamped now on the machine's time line.
SoundEvent ToneNow(const host::RealClock& clock, const host::TimeMap& map) {
    SoundEvent e;
    e.time = map.MachineOf(clock.Now());
    e.kind = SoundEvent::Kind::SpeakerTone;
    e.divisor = static_cast<std::uint16_t>(PitFrequency / 440);
    return e;
}

class ParkedAudio : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that keeps time without hardware
        std::string reason;
        out_.emplace(clock_, map_);
        ASSERT_TRUE(out_->Open(reason)) << reason;
        map_.Anchor(0, clock_.Now());
        std::this_thread::sleep_for(LongSilence);  // a silence as long as the game's longest
        ASSERT_GE(out_->Report().parks, 1u) << "a silent device's thread does not park";
    }
    void TearDown() override {
        out_.reset();
        SDL_Quit();
    }

    void Tone() { out_->Emit(ToneNow(clock_, map_)); }

    host::RealClock clock_;
    host::TimeMap map_;
    std::optional<host::AudioOut> out_;
};

TEST_F(ParkedAudio, TheFirstToneAfterASilenceComesAtTheUsualLatency) {
    Tone();
    ASSERT_TRUE(xtest::WaitFor([&] { return out_->Report().events >= 1; }, Patience))
        << "the tone did not reach the device";
    host::AudioReport r = out_->Report();
    ASSERT_EQ(r.events, 1u);
    EXPECT_LE(r.maxLatencyMs, LatencyLimitMs);
}

TEST_F(ParkedAudio, APauseOfTheGameDoesNotWaitForTheParkedThread) {
    // Paused and resumed on one thread, as the game's thread does.
    auto paused = std::async(std::launch::async, [this] {
        out_->Pause();
        out_->Resume(0);
    });
    ASSERT_EQ(paused.wait_for(Patience), std::future_status::ready) << "pausing hangs";
    Tone();
    EXPECT_TRUE(xtest::WaitFor([&] { return out_->Report().events == 1; }, Patience))
        << "no sound after the pause";
}

TEST_F(ParkedAudio, ClosingDoesNotWaitForTheParkedThreadAndEndsItsCalls) {
    auto closed = std::async(std::launch::async, [this] { out_.reset(); });
    ASSERT_EQ(closed.wait_for(Patience), std::future_status::ready) << "closing hangs";
    // The device's thread runs on until SDL_Quit: a call back into what was freed is the
    // sanitizer build's to see.
    std::this_thread::sleep_for(100ms);
}

// The game's start-up sets the FM card up before the device opens: all of it reaches the device,
// and a tone sent just before the opening still comes at the usual latency.
TEST(AudioBeforeTheDevice, WhatWasSentBeforeItOpenedReachesItOnTime) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    host::RealClock clock;
    host::TimeMap map;
    map.Anchor(0, clock.Now());
    std::optional<host::AudioOut> out(std::in_place, clock, map);
    out->ExpectOpen();
    constexpr int Writes = 250;  // about what the game's sound start-up writes
    for (int i = 0; i < Writes; ++i) {
        SoundEvent e;
        e.time = map.MachineOf(clock.Now());
        e.kind = SoundEvent::Kind::OplWrite;
        e.reg = static_cast<std::uint8_t>(0x20 + i % 0xD6);
        out->Emit(e);
    }
    out->Emit(ToneNow(clock, map));
    std::string reason;
    ASSERT_TRUE(out->Open(reason)) << reason;
    EXPECT_TRUE(xtest::WaitFor([&] { return out->Report().events >= Writes + 1u; }, Patience))
        << "events sent before the opening were lost";
    host::AudioReport r = out->Report();
    EXPECT_EQ(r.events, Writes + 1u);
    EXPECT_EQ(r.dropped, 0u);
    EXPECT_LE(r.maxLatencyMs, LatencyLimitMs);
    out.reset();
    SDL_Quit();
}

}  // namespace
