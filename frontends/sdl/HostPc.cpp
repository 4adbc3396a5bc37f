// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/HostPc.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "frontends/sdl/ConsolelessText.h"
#include "frontends/sdl/LocalTime.h"
#include "record/Replay.h"
#include "frontends/sdl/X11Watch.h"
#include "frontends/sdl/ShortSlices.h"
#include "frontends/sdl/Window.h"

namespace host {

namespace {

// How often the recording is written on as the game goes.
constexpr Micros JournalInterval = 5 * MicrosPerSecond;

// Microseconds since local midnight, as the PC's clock would have said.
Micros LocalTimeOfDay() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local = LocalTime(seconds);
    auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        static_cast<std::int64_t>(MicrosPerSecond);
    return (static_cast<Micros>(local.tm_hour) * 3600 + static_cast<Micros>(local.tm_min) * 60 +
            static_cast<Micros>(local.tm_sec)) *
               MicrosPerSecond +
           static_cast<Micros>(micros);
}

}  // namespace

HostPc::HostPc(HostSettings settings, HostPlatform platform)
    : signals_(platform.stopSignals),
      output_(platform.writerThread),
      platform_(std::move(platform)),
      settings_(settings),
      console_(output_),
      audio_(platform_.makeAudio(clock_, map_)),
      backend_(clock_, map_, signals_, output_, settings, platform_.yieldFor) {}

HostPc::~HostPc() = default;

// An audio device still open is left to the process's end, which closes it at once (SDL_Quit would
// wait for it to drain); the other parts were ended by their users.
SdlLifetime::~SdlLifetime() {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) SDL_Quit();
}

int HostPc::Run(ProgramEntry program) {
    signals_.Start(journal_ != nullptr);
    KeepTextWithoutConsole();
    AskForShortSlices();  // the program's thread: its waits must end on time
    std::string reason;
    // No display is what the player must hear of first; sound would be of no use then.
    if (!Window::DisplayThere(reason)) {
        output_.Write(OutputWriter::Err, "Vorngame: no display: " + reason + "\n");
        backend_.WithoutDisplay();
    } else if (settings_.sound != SoundCard::None) {  // a silent PC has no device to open
        if (!audio_->OpensSlowly()) {
            OpenSound();
        } else {
            // Off the way to the title: the device opens once the machine runs ahead of real time;
            // what the machine sent before (the FM card's detection) waits for it in the queue.
            audio_->ExpectOpen();
            backend_.AtFirstSpareTime([this] {
                // A device can take tens of milliseconds to open. A stop meanwhile ends the process
                // at once, as during the start-up, unless there is a recording to write.
                if (!journal_) signals_.Attend(false);
                OpenSound();
                signals_.Attend();
            });
        }
    }
    MachineOptions options;
    options.startTimeOfDay = LocalTimeOfDay();
    options.fmCard = settings_.sound == SoundCard::AdLib;
    if (replay_) {
        options = ReplayMachineOptions(*replay_);
        backend_.Replaying();
    }
    DigestingSink sound(*audio_);
    Machine machine(backend_, sound, console_, options);
    backend_.OnPause([this] { audio_->Pause(); },
                     [this](Micros paused) { audio_->Resume(paused); });
    std::optional<Recorder> recorder;
    if (journal_) {
        recorder.emplace(machine, VORN_VERSION);
        journal_->Begin(recorder->Begin());
        // Every few seconds, as the program waits, what came since: a killed process or a lost
        // power keeps all but those last seconds.
        Micros nextMark = clock_.Now() + JournalInterval;
        backend_.AtWaits([&, nextMark](MachineView& m) mutable {
            if (clock_.Now() < nextMark) return;
            journal_->Append(recorder->Mark(sound.Digest()), m.Now());
            nextMark = clock_.Now() + JournalInterval;
        });
        // The display lost ends the process at once, where the game stands.
        OnDisplayLost([&] {
            FinishRecording(*recorder, EndKind::Host, DisplayLostExitCode, sound.Digest());
        });
    }
    std::optional<ReplayFeed> feed;
    bool replayDone = false;
    if (replay_) {
        feed.emplace(machine, *replay_);
        const RecordedEnd end = replay_->end;
        auto atEnd = [&replayDone, &sound, end](Machine& m) {
            replayDone = m.Now() > end.time || AtRecordedStop(m, end, sound.Digest());
            return replayDone;
        };
        if (end.how != EndKind::Halt)
            machine.HaltAt(end.time, end.code, [this, &machine, atEnd, end] {
                if (atEnd(machine)) return true;
                backend_.EndWhen([atEnd, &machine] { return atEnd(machine); }, end.code);
                return false;
            });
        else  // the program ended there itself; one that went its own way ends just after
            machine.HaltAt(end.time + 1, end.code, [&replayDone] { return replayDone = true; });
    }
    backend_.Attach(machine);
    map_.Anchor(machine.Now(), clock_.Now());
    int code = RunProgram(machine, program);
    backend_.EndWhen(nullptr, 0);
    backend_.AtWaits(nullptr);
    backend_.Detach();
    EndKind how = backend_.EndedByHost() || replayDone ? EndKind::Host : EndKind::Halt;
    if (recorder) FinishRecording(*recorder, how, code, sound.Digest());
    if (replay_ && (replayDone || !backend_.EndedByHost()))
        CompareWithRecording(
            EndNow(machine, replayDone ? replay_->end.how : how, code, sound.Digest()));
    if (platform_.programEnded) platform_.programEnded(code);
    return code;
}

void HostPc::OpenSound() {
    std::string reason;
    if (audio_->Open(reason))
        audio_->SetVolume(static_cast<float>(settings_.volume) / MaxVolume);
    else
        output_.Write(OutputWriter::Err, "Vorngame: no sound: " + reason + "\n");
}

void HostPc::FinishRecording(Recorder& recorder, EndKind how, int code, const SoundDigest& sound) {
    OnDisplayLost(nullptr);
    if (journal_->Finish(recorder.End(how, code, sound))) return;
    if (!journal_->Named()) {
        std::fprintf(stderr, "Vorngame: no recording: %s: %s\n", journal_->Path().c_str(),
                     journal_->Failure().c_str());
        return;
    }
    std::fprintf(stderr, "Vorngame: the recording %s stops at %.3f s, where it was cut off: %s\n",
                 journal_->Path().c_str(),
                 static_cast<double>(journal_->KeptUpTo().value_or(0)) / MicrosPerSecond,
                 journal_->Failure().c_str());
}

void HostPc::CompareWithRecording(const RecordedEnd& seen) const {
    const RecordedEnd& r = replay_->end;
    if (r.how == EndKind::Cut) {
        std::fprintf(stderr,
                     "Vorngame: the recording stops at %.3f s, where it was cut off (its end was "
                     "never written); the replay %s there\n",
                     static_cast<double>(r.time) / MicrosPerSecond,
                     seen == r ? "was as recorded up to" : "did not go as recorded up to");
        return;
    }
    if (seen == r) return;
    std::fprintf(stderr,
                 "Vorngame: the replay did not end as recorded (recorded: exit %d at %llu us, "
                 "replayed: exit %d at %llu us%s)\n",
                 r.code, static_cast<unsigned long long>(r.time), seen.code,
                 static_cast<unsigned long long>(seen.time),
                 seen.code == r.code && seen.time == r.time ? ", another screen or sound" : "");
}

}  // namespace host
