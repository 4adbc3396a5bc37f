// SPDX-License-Identifier: GPL-2.0-or-later
// The player's real PC under the machine: a window, the keyboard, the audio device, standard
// output, and real time.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "pc/Program.h"
#include "record/Recording.h"
#include "frontends/sdl/AudioDevice.h"
#include "record/RecordingFile.h"
#include "record/Replay.h"
#include "frontends/sdl/HostBackend.h"
#include "frontends/sdl/HostPlatform.h"
#include "frontends/sdl/HostSettings.h"
#include "frontends/sdl/OutputWriter.h"
#include "frontends/sdl/RealClock.h"
#include "frontends/sdl/StdoutConsole.h"
#include "frontends/sdl/StopSignals.h"
#include "frontends/sdl/TimeMap.h"

namespace host {

// SDL ends after everything that used it (its audio with the process).
struct SdlLifetime {
    SdlLifetime() = default;
    ~SdlLifetime();
    SdlLifetime(const SdlLifetime&) = delete;
    SdlLifetime& operator=(const SdlLifetime&) = delete;
};

class HostPc {
public:
    explicit HostPc(HostSettings settings = {}, HostPlatform platform = ThisPlatform());
    ~HostPc();
    HostPc(const HostPc&) = delete;
    HostPc& operator=(const HostPc&) = delete;

    // Runs the program on a machine of this PC until it halts; returns its exit code.
    int Run(ProgramEntry program);

    // Writes a recording of the game into `journal` as it goes, its end however it ends.
    void RecordTo(std::unique_ptr<RecordingJournal> journal) { journal_ = std::move(journal); }
    // Plays `r` on a PC set up as it was recorded, in real time, instead of the typed keys.
    void Replay(Recording r) { replay_ = std::move(r); }

    // For measurements: every frame the window shows, with the real time it was shown.
    void OnPresent(PresentObserver observer) { backend_.OnPresent(std::move(observer)); }
    AudioReport Audio() const { return audio_->Report(); }
    const RealClock& Clock() const { return clock_; }
    // The real time at which machine time `t` is due.
    Micros RealTimeOf(Micros t) const { return map_.RealOf(t); }

private:
    // Opens the audio device, or says in one line why there is none.
    void OpenSound();
    // The recording's end and the replay's differ, or the recording was cut off: one line.
    void CompareWithRecording(const RecordedEnd& seen) const;
    // The last piece of the recording written: one line when the file could not keep it all.
    void FinishRecording(Recorder& recorder, EndKind how, int code, const SoundDigest& sound);

    StopSignals signals_;  // first: every thread started after it holds them back
    OutputWriter output_;  // last to go: its text is written while everything else ends
    HostPlatform platform_;
    HostSettings settings_;
    std::unique_ptr<RecordingJournal> journal_;
    std::optional<Recording> replay_;
    SdlLifetime sdl_;
    RealClock clock_;
    TimeMap map_;
    StdoutConsole console_;
    std::unique_ptr<AudioDevice> audio_;
    HostBackend backend_;
};

}  // namespace host
