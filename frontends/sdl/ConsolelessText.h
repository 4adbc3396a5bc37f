// SPDX-License-Identifier: GPL-2.0-or-later
// Where the program's text goes when it has no console: a Windows GUI program started from
// Explorer or the launcher has no standard output or error. There both go to Vorngame.log in
// the program's folder (or, where that folder cannot be written, in the user's temporary folder);
// the file is removed at the end when nothing was written to it. Streams that are there (a
// redirected run, wine in a terminal) keep their text. Elsewhere this does nothing.
#pragma once

namespace host {

void KeepTextWithoutConsole();

}  // namespace host
