// SPDX-License-Identifier: GPL-2.0-or-later
// Where the machine's sound is played: the desktop's audio device, or a web page's audio thread.
// Each takes the stamped events and plays them at the real time they are due.
#pragma once
#include <cstdint>
#include <string>

#include "pc/SoundEvent.h"
#include "pc/Time.h"

namespace host {

// The renderer's own account of how late events reach the device.
struct AudioReport {
    bool open = false;
    int rate = 0;
    int blockFrames = 0;
    Micros latency = 0;         // the fixed latency it schedules, stamp to device
    std::uint64_t events = 0;   // rendered
    std::uint64_t late = 0;     // whose sample had gone when they arrived
    std::uint64_t dropped = 0;  // the queue was full
    std::uint64_t parks = 0;    // times the device's thread parked in silence
    double meanLatencyMs = 0;   // measured, stamp to the device taking the block
    double maxLatencyMs = 0;
};

class AudioDevice : public SoundSink {
public:
    // Whether opening can take long enough to be done off the way to the title. Such a device
    // keeps the events from ExpectOpen on and plays them once it is open.
    virtual bool OpensSlowly() const = 0;
    virtual void ExpectOpen() {}
    // False with the reason when there is none (then the events are dropped from now on).
    virtual bool Open(std::string& reason) = 0;
    // The share of full loudness the samples are played at, 0 to 1.
    virtual void SetVolume(float volume) = 0;
    // The PC stops, and goes on after `paused` of real time: events stamped before and after
    // keep their distance, as if the pause had not been.
    virtual void Pause() = 0;
    virtual void Resume(Micros paused) = 0;
    virtual AudioReport Report() const = 0;
};

}  // namespace host
