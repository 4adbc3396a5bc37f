// SPDX-License-Identifier: GPL-2.0-or-later
// The game on the player's PC: a window, the keyboard, the speaker and the FM chip.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "record/RecordingFile.h"
#include "game/Vorngame.h"
#include "frontends/sdl/CommandLine.h"
#include "frontends/sdl/HostPc.h"
#include "frontends/sdl/StopSignals.h"

// The options set up the PC; the game itself takes none.
int main(int argc, char** argv) {
    // A stop while the start-up waits on anything ends it at once, as the close button would;
    // with a recording to be written, the program looks at it itself, from the start.
    host::StopSignals stops;
    stops.Start(std::any_of(argv + 1, argv + argc, [](const char* arg) {
        return std::string_view(arg).starts_with("--record");
    }));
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
    // Said now, not after an hour of play.
    if (!invocation.recordTo.empty()) {
        std::string error;
        auto journal = RecordingJournal::Create(invocation.recordTo, error);
        if (!journal) {
            std::fprintf(stderr, "%s: --record %s\n", host::ProgramName, error.c_str());
            return 2;
        }
        pc.RecordTo(std::move(journal));
    }
    return pc.Run(VorngameProgram);
}
