// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/web/BrowserWait.h"

#include <emscripten.h>

namespace {

// The input listeners wake the program one task later, once SDL's own listeners for the same
// event have queued it.
// clang-format off
EM_ASYNC_JS(void, YieldToPage, (double ms), {
    if (!Module.vornWakeHooked) {
        Module.vornWakeHooked = true;
        const wake = () => { if (Module.vornWake) setTimeout(Module.vornWake, 0); };
        for (const type of ['keydown', 'keyup', 'blur', 'focus', 'visibilitychange'])
            window.addEventListener(type, wake, true);
    }
    await new Promise(resume => {
        let timer = 0;
        const done = () => {
            if (Module.vornWake !== done) return;
            Module.vornWake = null;
            clearTimeout(timer);
            resume();
        };
        Module.vornWake = done;
        if (ms >= 0) timer = setTimeout(done, ms);
    });
});
// clang-format on

}  // namespace

namespace web {

void YieldFor(Micros span) {
    YieldToPage(span == Forever ? -1.0 : static_cast<double>(span) / MicrosPerMilli);
}

}  // namespace web
