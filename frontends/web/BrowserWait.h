// SPDX-License-Identifier: GPL-2.0-or-later
// Waiting in a web page. The program runs on the page's own thread, so a wait hands the thread
// back to the browser (ASYNCIFY unwinds the program and resumes it later) until its deadline or
// until a key or a change of focus reaches the page, whichever comes first.
#pragma once
#include "pc/Time.h"

namespace web {

// Gives the page to the browser for `span` microseconds (Forever: until input comes).
void YieldFor(Micros span);

}  // namespace web
