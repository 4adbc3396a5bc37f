// SPDX-License-Identifier: GPL-2.0-or-later
// A web page: the sound in the page's AudioWorklet, waits that hand the page's one thread back to
// the browser, no signals, text written at once, and the page told of the program's end.
#include "frontends/sdl/HostPlatform.h"
#include "frontends/web/BrowserAudio.h"
#include "frontends/web/BrowserWait.h"
#include "frontends/web/ProgramEnd.h"

namespace host {

HostPlatform ThisPlatform() {
    HostPlatform p;
    p.makeAudio = [](const RealClock& clock, const TimeMap& map) {
        return std::make_unique<web::BrowserAudio>(clock, map);
    };
    p.yieldFor = web::YieldFor;
    p.stopSignals = false;
    p.writerThread = false;
    p.programEnded = web::TellPageProgramEnded;
    return p;
}

}  // namespace host
