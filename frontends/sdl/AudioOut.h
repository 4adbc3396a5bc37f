// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's sound through the player's audio device. The program's thread stamps each event
// with the real time it is due and puts it in a lock-free queue; the device's thread renders
// blocks from it. Without a device the sound is dropped and the game plays on, silent. After a
// stretch of silence the device's thread parks in its callback, costing nothing, until the next
// event arrives; whatever locks the device wakes it first. The device is closed by SDL_Quit or by
// the process's end, never by waiting for it to drain.
#pragma once
#include <SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/SoundEvent.h"
#include "render/sound/EventQueue.h"
#include "render/sound/SoundRenderer.h"
#include "frontends/sdl/AudioDevice.h"
#include "frontends/sdl/DeviceClock.h"
#include "frontends/sdl/RealClock.h"
#include "frontends/sdl/TimeMap.h"

namespace host {

inline constexpr int AudioRate = 48000;
inline constexpr int AudioBlockFrames = 512;
inline constexpr Micros AudioLatencyMargin = 5 * MicrosPerMilli;  // for the device's jitter
inline constexpr std::size_t AudioQueueEvents = 8192;
// Of silence, every voice asleep: the voices say exactly when they fall silent, so the thread
// parks soon after; a little while longer keeps one park for the gaps within a sound.
inline constexpr Micros AudioParkAfter = 100 * MicrosPerMilli;

class AudioOut final : public AudioDevice {
public:
    AudioOut(const RealClock& clock, const TimeMap& map);
    ~AudioOut() override;
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Events from now on wait in the queue for the device Open is about to open; its first block
    // plays them in order, each at its time or, where that has gone by, at once.
    bool OpensSlowly() const override { return true; }
    void ExpectOpen() override { expected_ = true; }
    // Opens the default device; false with SDL's reason when there is none (then the events are
    // dropped from now on).
    bool Open(std::string& reason) override;
    // The share of full loudness the samples are played at, 0 to 1.
    void SetVolume(float volume) override { volume_ = volume; }
    void Emit(const SoundEvent& e) override;
    // The PC stops: the device stops where it is (it must be resumed before it is closed).
    // Resumed after `paused` of real time, it
    // carries on at the same sample; events stamped before and after the pause keep their
    // distance, as if the pause had not been.
    void Pause() override;
    void Resume(Micros paused) override;
    AudioReport Report() const override;

private:
    class QueueSource;
    static void SDLCALL Callback(void* self, Uint8* stream, int bytes);
    void Fill(float* out, int frames);  // on the device's thread
    // On the device's thread, while the mix is silent: waits for an event, a pause or the close.
    void Park();
    void Wake();  // lets a parked device's thread go on

    const RealClock& clock_;
    const TimeMap& map_;
    SDL_AudioDeviceID device_ = 0;
    bool expected_ = false;  // the program's thread: events are kept before the device is open
    SDL_AudioSpec spec_{};
    Micros latency_ = 0;
    EventQueue queue_{AudioQueueEvents};
    std::unique_ptr<SoundRenderer> renderer_;
    std::unique_ptr<DeviceClock> deviceClock_;
    std::unique_ptr<QueueSource> source_;
    std::uint64_t dropped_ = 0;
    // The device's thread waits on this while it is true; an event or the close clears it.
    std::atomic<bool> parked_{false};
    std::atomic<bool> stayAwake_{false};  // closing or paused: the callback must not park
    Micros silentSince_ = 0;              // device's thread: when the mix last fell silent
    bool wasSilent_ = false;
    std::atomic<std::uint64_t> parks_{0};
    std::atomic<float> volume_{1.0f};
    std::atomic<Micros> pausedTotal_{0};  // real time spent paused, taken out of every stamp
    // Written by the device's thread only.
    std::atomic<std::uint64_t> events_{0}, late_{0};
    std::atomic<std::int64_t> latencySum_{0}, latencyMax_{0};
};

}  // namespace host
