// SPDX-License-Identifier: GPL-2.0-or-later
// The game on the player's PC: a window, the keyboard, the speaker and the FM chip.
#include <cstdio>

#include "record/Recording.h"
#include "game/Vorngame.h"
#include "frontends/sdl/CommandLine.h"
#include "frontends/sdl/HostPc.h"

// The options set up the PC; the game itself takes none.
int main(int argc, char** argv) {
    host::Invocation invocation;
    int exitCode = 0;
    if (!host::ReadInvocation(argc, argv, invocation, exitCode)) return exitCode;
    host::HostPc pc(invocation.settings);
    if (!invocation.replayFrom.empty()) {
        std::string error;
        auto recording = LoadRecording(invocation.replayFrom, error);
        if (!recording) {
            std::fprintf(stderr, "%s: %s\n", host::ProgramName, error.c_str());
            return 2;
        }
        pc.Replay(std::move(*recording));
    }
    if (!invocation.recordTo.empty()) pc.RecordTo(invocation.recordTo);
    return pc.Run(VorngameProgram);
}
