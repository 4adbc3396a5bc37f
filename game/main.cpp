// SPDX-License-Identifier: GPL-2.0-or-later
// The game on the player's PC: a window, the keyboard, the speaker and the FM chip.
#include "Vorngame.h"
#include "host/CommandLine.h"
#include "host/HostPc.h"

// The options set up the PC; the game itself takes none.
int main(int argc, char** argv) {
    host::Invocation invocation;
    int exitCode = 0;
    if (!host::ReadInvocation(argc, argv, invocation, exitCode)) return exitCode;
    return host::HostPc(invocation.settings).Run(VorngameProgram);
}
