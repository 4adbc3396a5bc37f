// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's program block, over the layers it is given.
#pragma once

#include "launcher/Forms.h"
#include "launcher/Shell.h"

// Starts the game through the shell, shows the form for a moment and returns
// the exit code, 0 whatever became of the game.
int Vornakel32(Forms::WindowLayer& windows, Shell::Layer& shell);
