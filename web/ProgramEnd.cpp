// SPDX-License-Identifier: GPL-2.0-or-later
#include "ProgramEnd.h"

#include <emscripten.h>

namespace {

// Passes a program's end code to the page's Module.vornEnded hook, doing nothing if none is set.
EM_JS(void, PageProgramEnded, (int code), {
    if (Module.vornEnded) Module.vornEnded(code);
});

}  // namespace

namespace web {

// Callers elsewhere need this wrapper because the JavaScript stub sits in an unnamed namespace.
void TellPageProgramEnded(int code) { PageProgramEnded(code); }

}  // namespace web
