// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's sound in a web page. The page's audio runs the same renderer and voices in an
// AudioWorklet, on the browser's audio thread; here each stamped event is only handed to the page
// with the real time it is due. (SDL's audio would render on the page's own thread, in a
// ScriptProcessor, between the program's turns.)
#pragma once
#include <string>

#include "frontends/sdl/AudioDevice.h"
#include "frontends/sdl/RealClock.h"
#include "pc/SoundEvent.h"
#include "frontends/sdl/TimeMap.h"

namespace web {

class BrowserAudio final : public host::AudioDevice {
public:
    BrowserAudio(const host::RealClock& clock, const host::TimeMap& map)
        : clock_(clock), map_(map) {}

    // Opening is at once: the page's audio starts with the first gesture.
    bool OpensSlowly() const override { return false; }
    // False with the page's reason when it has no audio.
    bool Open(std::string& reason) override;
    void Emit(const SoundEvent& e) override;
    // 1 is full scale.
    void SetVolume(float volume) override;
    // The PC paused: the audio context stops where it stands and goes on from there, so that
    // what was due keeps its distance to what comes after.
    void Pause() override;
    void Resume(Micros paused) override;
    // The audio thread's account, as the page last heard it.
    host::AudioReport Report() const override;

private:
    const host::RealClock& clock_;
    const host::TimeMap& map_;
    bool open_ = false;
};

}  // namespace web
