// SPDX-License-Identifier: GPL-2.0-or-later
// What the same SDL host does differently on a desktop and in a web page: where the sound plays,
// how a wait gives its thread up, whether there are stop signals and a thread to write the text.
// The program's frontend hands it in; the host never names the page.
#pragma once
#include <functional>
#include <memory>

#include "frontends/sdl/AudioDevice.h"
#include "frontends/sdl/RealClock.h"
#include "frontends/sdl/TimeMap.h"

namespace host {

struct HostPlatform {
    std::function<std::unique_ptr<AudioDevice>(const RealClock&, const TimeMap&)> makeAudio;
    // When set, a wait hands its thread to this for up to the span (Forever: until input comes)
    // instead of sleeping: a page's only thread is the browser's.
    std::function<void(Micros)> yieldFor;
    bool stopSignals = true;   // the system can ask the program to stop
    bool writerThread = true;  // text is written by a thread of its own, else at once
    // Told the program's exit code as it ends, when there is nobody else to tell.
    std::function<void(int)> programEnded;
};

// The platform of the program being built: the desktop's (DesktopPlatform.cpp) or the page's
// (frontends/web).
HostPlatform ThisPlatform();

}  // namespace host
