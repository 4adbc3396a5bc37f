// SPDX-License-Identifier: GPL-2.0-or-later
// Starting a program on a machine, the way the run time did: its start-ups, then the program
// block, until it halts. Returns the exit code.
#pragma once
#include "pc/Machine.h"

using ProgramEntry = void (*)();

int RunProgram(Machine& machine, ProgramEntry program);
