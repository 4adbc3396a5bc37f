// SPDX-License-Identifier: GPL-2.0-or-later
// A page's program has no shell to return its exit code to: the page is told, and says so.
#pragma once

namespace web {

void TellPageProgramEnded(int code);

}  // namespace web
