// SPDX-License-Identifier: GPL-2.0-or-later
// How a program ends.
#pragma once

// Thrown by Halt and caught where the program was started; the game never sees it.
struct ProgramHalt {
    int code;
};
