// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop: SDL's audio device, signals, a thread for the text, waits that sleep.
#include "frontends/sdl/AudioOut.h"
#include "frontends/sdl/HostPlatform.h"

namespace host {

HostPlatform ThisPlatform() {
    HostPlatform p;
    p.makeAudio = [](const RealClock& clock, const TimeMap& map) {
        return std::make_unique<AudioOut>(clock, map);
    };
    return p;
}

}  // namespace host
