// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/web/ProgramEnd.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, PageProgramEnded, (int code), {
    if (Module.vornEnded) Module.vornEnded(code);
});
// clang-format on

}  // namespace

namespace web {

void TellPageProgramEnded(int code) { PageProgramEnded(code); }

}  // namespace web
