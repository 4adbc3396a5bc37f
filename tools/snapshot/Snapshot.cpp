// SPDX-License-Identifier: GPL-2.0-or-later
// vorn_snapshot SCRIPT [FOLDER]: plays the game on the simulated PC as the script says and
// writes its frames (PNG, the colours the screen shows), its sound (WAV) and its recording into
// FOLDER. vorn_snapshot --render RECORDING FOLDER ...: as vorngame-render.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "snapshot/Autopilot.h"
#include "frontends/render/RenderRecording.h"
#include "pc/Framebuffer.h"
#include "snapshot/SessionScript.h"
#include "game/Vorngame.h"
#include "render/picture/ScreenPng.h"
#include "frontends/sim/ReplaySession.h"
#include "frontends/sim/Simulation.h"
#include "render/sound/OfflineRender.h"
#include "render/sound/WavWriter.h"

namespace {

// Runs the session to `until`, the autopilot playing where the script lets it.
void RunTo(Simulation& sim, const SessionScript& script, Autopilot& pilot, Micros until) {
    // Once the program has halted this returns at once, so any later frames show the screen as it
    // was left.
    while (sim.Now() < until && !sim.Halted()) {
        // A span includes its start but not its end, so reaching span->to makes the next search
        // move on. Where spans overlap, the first in the script is taken.
        auto span = std::find_if(
            script.autoplay.begin(), script.autoplay.end(),
            [&](const AutoplaySpan& a) { return sim.Now() >= a.from && sim.Now() < a.to; });
        if (span == script.autoplay.end()) {
            // The autopilot's key must come up before time runs on, or it would stay down beyond
            // its span.
            pilot.Stop(sim);
            // Runs in one go to the nearest span start ahead, or to until: at 1000 ms with spans
            // starting at 4000 and 6000, it stops at 4000.
            Micros next = until;
            for (const AutoplaySpan& a : script.autoplay)
                if (a.from > sim.Now()) next = std::min(next, a.from);
            sim.RunUntil(next);
        } else {
            pilot.Play(sim);
            // The step is cut short at the span's end and at until. A frame at 150 ms in a span
            // from 0 makes the autopilot look at 0, 100, 150 and 250, so adding a frame can change
            // how it plays.
            sim.RunUntil(std::min({until, span->to, sim.Now() + Autopilot::Step}));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--render") {
        std::string error;
        auto request = ReadRenderArguments({argv + 2, argv + argc}, error);
        // Asking for help or the version also ends here, with the help text and exit code 2.
        if (!request || request->help || request->version) {
            std::fprintf(stderr, "%s --render: %s\n%s", argv[0], error.c_str(),
                         RenderHelp("vorngame-render").c_str());
            return 2;
        }
        return RenderRecording(*request, argv[0]);
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s SCRIPT [FOLDER]\n", argv[0]);
        return 2;
    }
    std::string error;
    auto script = ReadScript(argv[1], error);
    if (!script) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::filesystem::path folder = argc == 3 ? argv[2] : ".";
    std::filesystem::create_directories(folder);

    SimOptions options;
    options.machine.startTimeOfDay = script->timeOfDay;
    options.machine.fmCard = script->soundCard;
    Simulation sim(options);
    // Made before any key is handed over and before Start, so that it is there for the whole
    // session.
    Recorder recorder(sim.Pc(), VORN_VERSION);
    // Each key goes in with its own time before the program starts; RunTo then adds only the
    // autopilot's.
    for (const ScriptedKey& k : script->keys)
        (k.down ? sim.Press(k.key, k.at) : sim.Release(k.key, k.at));
    sim.Start(VorngameProgram);
    Autopilot pilot;

    int failures = 0;
    // One session serves every picture, running on from frame to frame. A picture that cannot be
    // written is counted, and the rest are still made.
    for (const ScriptedFrame& f : script->frames) {
        RunTo(sim, *script, pilot, f.at);
        std::string path = (folder / f.file).string();
        if (!WriteScreenPng(sim.Pc().Screen(), path)) {
            std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
            ++failures;
        }
    }
    // An end command may name a time before the last frame; RunTo then has nothing left to run,
    // and the sound is still rendered with the earlier time.
    const Micros end = script->End();
    RunTo(sim, *script, pilot, end);
    if (!script->soundFile.empty()) {
        std::string path = (folder / script->soundFile).string();
        if (!WriteWav(path, RenderOffline(sim.Sounds(), end), OfflineSampleRate)) {
            std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
            ++failures;
        }
    }
    // Finished only after the last RunTo, when no more of the session will be played.
    if (!script->recordingFile.empty()) {
        std::string path = (folder / script->recordingFile).string();
        if (!SaveRecording(path, FinishRecording(sim, recorder), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++failures;
        }
    }
    if (sim.Halted())
        std::printf("the program ended with exit code %d\n", sim.ExitCode().value_or(-1));
    // Only files that could not be written make this 1; the game's own exit code is just printed.
    return failures ? 1 : 0;
}
