// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/HostBackend.h"

#if !defined(_WIN32)
#include <poll.h>
#endif
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pc/Keyboard.h"  // the buffer a flood cannot outrun
#include "pc/ProgramHalt.h"
#include "frontends/sdl/KeyInput.h"
#include "frontends/sdl/Screenshots.h"
#include "frontends/sdl/X11Watch.h"

namespace host {

namespace {

// How late a poll may wake: the kernel lets its timeout slip by a part of it (a thousandth for a
// thread not niced; twice that is allowed), never by less than the thread's timer slack.
Micros PollSlack(Micros timeout) {
#if defined(__linux__)
    static const Micros timerSlack = std::max<Micros>(prctl(PR_GET_TIMERSLACK) / 1000, 0);
#else
    constexpr Micros timerSlack = 0;
#endif
    return std::max(timeout / 500, timerSlack);
}

#if defined(VORN_HAVE_PPOLL)
constexpr Micros PollRounding = 0;
#else
constexpr Micros PollRounding = FinalStretch;  // poll's whole milliseconds, rounded up
#endif

// Sleeps until one of the descriptors (-1: none) is readable or the time is up.
void WaitReadable(int events, int stops, Micros sleep) {
#if defined(_WIN32)
    // Windows hands out no descriptors for window events or stop requests: both are -1 there.
    (void)events;
    (void)stops;
    std::this_thread::sleep_for(std::chrono::microseconds(sleep));
#else
    pollfd ready[] = {{events, POLLIN, 0}, {stops, POLLIN, 0}};
#if defined(VORN_HAVE_PPOLL)
    timespec timeout{static_cast<time_t>(sleep / MicrosPerSecond),
                     static_cast<long>(sleep % MicrosPerSecond) * 1000};
    ppoll(ready, 2, &timeout, nullptr);
#else
    // Whole milliseconds only: a little longer rather than shorter, as a poll's timeout slips.
    poll(ready, 2, static_cast<int>((sleep + MicrosPerMilli - 1) / MicrosPerMilli));
#endif
#endif
}

}  // namespace

HostBackend::HostBackend(const RealClock& clock, TimeMap& map, StopSignals& signals,
                         OutputWriter& output, const HostSettings& settings,
                         std::function<void(Micros)> yieldFor)
    : clock_(clock),
      map_(map),
      signals_(signals),
      output_(output),
      settings_(settings),
      yieldFor_(std::move(yieldFor)) {
    keys_.UseLayout(KeyLayout(settings.remapping));
}

HostBackend::~HostBackend() {
    if (window_) SDL_SetEventFilter(nullptr, nullptr);
}

bool HostBackend::DetectVga() {
    if (noDisplay_) return false;
    std::string reason;
    window_ = Window::Open(reason, settings_.scale, settings_.fullscreen);
    // The start-up's long calls are over: from here a stop request is looked at in the waits.
    signals_.Attend();
    if (!window_) {
        output_.Write(OutputWriter::Err, "Vorngame: no display: " + reason + "\n");
        return false;
    }
    SDL_SetEventFilter(Admit, this);
    pace_.SetRefresh(window_->RefreshInterval());
    gamepads_.Start();
    events_ = window_->EventDescriptor();
    // Opening the window took real time that the machine does not owe.
    if (machine_) map_.Follow(machine_->Now(), clock_.Now(), 0);
    return true;
}

void HostBackend::WaitUntil(MachineView& m, Micros deadline) {
    if (endCheck_ && endCheck_()) throw ProgramHalt{endCode_};
    if (waitWork_) waitWork_(m);
    if (StartingUp(m, deadline)) return m.AdvanceTo(deadline);
    map_.Follow(m.Now(), clock_.Now());
    SpareWork(map_.RealOf(deadline));
    if (Serve(m, map_.RealOf(deadline), deadline)) return;
    m.AdvanceTo(deadline);
}

void HostBackend::Drawn(MachineView& m) {
    if (endCheck_ && endCheck_()) throw ProgramHalt{endCode_};
    if (StartingUp(m, m.Now())) return;
    Micros due = map_.RealOf(m.Now());
    SpareWork(due);
    Micros now = clock_.Now();
    if (due > now + pace_.Refresh()) {
        // Far enough ahead to be seen: let real time catch up, showing the drawing meanwhile.
        Serve(m, due, m.Now());
    } else if (!map_.Follow(m.Now(), now) && window_ && NextShow(m) <= now) {
        // Not a wait, so nothing can be made late: the window's events, then the frame.
        Serve(m, now, m.Now());
        if (NextShow(m) <= clock_.Now()) Show(m, clock_.Now());
    }
}

bool HostBackend::Serve(MachineView& m, Micros until, Micros latest) {
    for (;;) {
        EndIfStopped();
        SDL_Event e;
        if (window_) {
            while (batch_.Next(e, clock_.Now()))
                if (Handle(m, e, latest)) return true;
            if (keysDropped_) {
                // Keys may have gone up or down among them.
                keysDropped_ = false;
                if (MatchHeldKeys(SDL_GetKeyboardState(nullptr), keys_, m, StampInput(m, latest)))
                    return true;
            }
        }
        Micros now = clock_.Now();
        bool showDue = window_ && NextShow(m) <= now;
        if (showDue && pace_.ShowFits(now, until)) {
            Show(m, now);
            showDue = false;
            now = clock_.Now();
        }
        if (now >= until) return false;

        // A frame put off so as not to make this wait late is shown after it.
        Micros wake = showDue || !window_ ? until : std::min(until, NextShow(m));
        if (wake <= now) continue;
        Micros span = wake - now;
        batch_.Waited();
        if (yieldFor_) {
            // The thread is not ours to sleep on: it goes back to its owner for the wait.
            yieldFor_(wake == Forever ? Forever : span);
            continue;
        }
        if ((!window_ || events_) && span >= FinalStretch + PollSlack(span)) {
            // Wakes at the window system's next event, a stop request, or by the deadline: the
            // timeout leaves room for what the kernel may add to it. Woken before it, the rest
            // is a precise sleep. Without a window no key can come, and it sleeps on.
            AwaitEvents(std::min(span - PollRounding - PollSlack(span), Wake()));
        } else if (window_ && span >= FinalStretch + MicrosPerMilli) {
            Micros ms = std::min({span - FinalStretch, Wake(), StopCheck}) / MicrosPerMilli;
            if (SDL_WaitEventTimeout(&e, static_cast<int>(ms)) && Handle(m, e, latest)) return true;
        } else {
            clock_.SleepUntil(wake);
        }
    }
}

// What the program does before it first waits for a key (its services, the graphics' start, the
// title's drawing at period speed) is not held to real time: the window shows the title whole as
// soon as it is drawn, rather than in the few frames its drawing took on the old PC. From that
// wait on, the machine's time is real time's, as if the start-up had been as quick; the spare
// work (the audio device's opening) waits until the title is shown.
bool HostBackend::StartingUp(MachineView& m, Micros until) {
    if (!startingUp_) return false;
    EndIfStopped();
    Micros now = clock_.Now();
    if (!m.WaitingForKey() && until != Forever && map_.RealOf(until) <= now + StartLead)
        return true;
    startingUp_ = false;
    map_.Anchor(m.Now(), now);
    if (window_) Show(m, now);
    return false;
}

void HostBackend::SpareWork(Micros due) {
    if (spareWork_ && due >= clock_.Now() + SpareWorkRoom) std::exchange(spareWork_, nullptr)();
}

bool HostBackend::Handle(MachineView& m, const SDL_Event& e, Micros latest) {
    switch (e.type) {
        case SDL_QUIT:
            EndProgram(0);
        case SDL_MOUSEMOTION:
            window_->PointerAt(e.motion.x, e.motion.y);
            return false;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    pace_.PictureLost();
                    return false;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (replaying_) return false;
                    break;
                default:
                    return false;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (replaying_) return Act(m, HandleReplayKeyEvent(e, keys_));
            break;
        default:
            if (!Gamepads::IsGamepadEvent(e)) return false;
            break;
    }
    Micros at = StampInput(m, latest);
    if (Gamepads::IsGamepadEvent(e)) return gamepads_.Handle(e, keys_, m, at);
    return Act(m, FeedKeyEvent(e, keys_, m, at));
}

bool HostBackend::Act(MachineView& m, KeyOutcome outcome) {
    switch (outcome) {
        case KeyOutcome::ForThePc:
            return true;
        case KeyOutcome::EndReplay:
            EndProgram(0);
        case KeyOutcome::ToggleFullscreen:
            window_->ToggleFullscreen();
            pace_.PictureLost();
            return false;
        case KeyOutcome::Pause:
            Paused(m);
            return true;  // the wait's deadline is due at another real time now
        case KeyOutcome::Screenshot:
            TakeScreenshot(m.Screen(), output_);
            return false;
        case KeyOutcome::None:
            return false;
    }
    return false;
}

void HostBackend::Paused(MachineView& m) {
    Micros start = clock_.Now();
    if (pause_) pause_();
    window_->SetPaused(true);
    window_->Show(m.Screen(), true);
    // Keys let go of meanwhile are let go of as the PC resumes; others wait for the player.
    std::vector<SDL_Event> releases;
    auto endIfStopped = [&] {
        if (!signals_.Requested() && !X11WindowGone()) return;
        if (resume_) resume_(clock_.Now() - start);
        EndIfStopped();
    };
    for (bool resumed = false; !resumed;) {
        endIfStopped();  // a window destroyed comes among the events handled below
        AwaitEvents(IdleWake);
        batch_.Waited();
        endIfStopped();
        SDL_Event e;
        while (!resumed && batch_.Next(e, clock_.Now())) {
            switch (e.type) {
                case SDL_QUIT:
                    if (resume_) resume_(clock_.Now() - start);
                    EndProgram(0);
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    switch (HostAction(e.key, keys_).value_or(KeyOutcome::None)) {
                        case KeyOutcome::Pause:
                            resumed = true;
                            break;
                        case KeyOutcome::Screenshot:
                            TakeScreenshot(m.Screen(), output_);
                            break;
                        case KeyOutcome::ToggleFullscreen:
                            window_->ToggleFullscreen();
                            window_->Show(m.Screen(), true);
                            break;
                        default:
                            break;
                    }
                    break;
                case SDL_KEYUP:
                    releases.push_back(e);
                    break;
                case SDL_MOUSEMOTION:
                    window_->PointerAt(e.motion.x, e.motion.y);
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                        window_->Show(m.Screen(), true);
                    // Keys let go of in another window are let go of at the resume.
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releases.push_back(e);
                    break;
                default:
                    // A controller let go of or unplugged meanwhile, as a key let go of.
                    if (Gamepads::IsGamepadEvent(e) && e.type != SDL_CONTROLLERBUTTONDOWN)
                        releases.push_back(e);
                    break;
            }
        }
    }
    Micros paused = clock_.Now() - start;
    map_.Shift(paused);
    if (resume_) resume_(paused);
    window_->SetPaused(false);
    Micros at = m.EarliestInput();
    for (const SDL_Event& e : releases)
        if (Gamepads::IsGamepadEvent(e))
            gamepads_.Handle(e, keys_, m, at);
        else
            FeedKeyEvent(e, keys_, m, at);
}

void HostBackend::AwaitEvents(Micros most) {
    if (yieldFor_) return yieldFor_(most);
    if (events_ || !window_) {
        // Events keep coming (a flood, a paste): the next ones wait in the window system's queue a
        // little, to be taken together, rather than wake the thread one by one; a stop request
        // still wakes it at once.
        Micros now = clock_.Now();
        if (window_ && batch_.Gathering(now)) {
            WaitReadable(-1, signals_.Descriptor(), std::min(most, batch_.GatheredAt() - now));
            return;
        }
        WaitReadable(window_ ? *events_ : -1, signals_.Descriptor(), most);
    } else {
        SDL_Event e;
        int ms = static_cast<int>(std::min(most, StopCheck) / MicrosPerMilli);
        if (SDL_WaitEventTimeout(&e, ms)) SDL_PushEvent(&e);
    }
}

void HostBackend::EndIfStopped() {
    if (signals_.Requested()) EndProgram(0);
    if (X11WindowGone()) {
        output_.Write(OutputWriter::Err, "Vorngame: the window was destroyed by another program\n");
        EndProgram(DisplayLostExitCode);
    }
}

// Input comes at the machine time of now, but never before the earliest time the program can
// still see it at nor after the wait's deadline.
Micros HostBackend::StampInput(MachineView& m, Micros latest) {
    Micros earliest = m.EarliestInput();
    Micros at = std::clamp(map_.MachineOf(clock_.Now()), earliest, std::max(latest, earliest));
    m.AdvanceTo(at);
    return at;
}

int HostBackend::Admit(void* backend, SDL_Event* e) {
    auto& self = *static_cast<HostBackend*>(backend);
    switch (e->type) {
        case SDL_SYSWMEVENT:
            IsX11WindowDestroyed(*e->syswm.msg);
            return 0;  // looked at here, wanted nowhere else
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
            return 0;  // the PC gets keys, not text
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // More than the keyboard's own buffer holds cannot reach the PC in time; a flood of
            // them (a paste, a stuck macro tool) must not pile up here either.
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP) +
                    self.batch_.KeysHeld() >=
                static_cast<int>(KeyboardBufferBytes)) {
                self.keysDropped_ = true;
                return 0;
            }
            return 1;
        default:
            return 1;
    }
}

void HostBackend::EndProgram(int code) {
    endedByHost_ = true;
    throw ProgramHalt{code};
}

void HostBackend::Show(MachineView& m, Micros now) {
    const Framebuffer& fb = m.Screen();
    window_->Show(fb, pace_.WholeFrameNext());
    pace_.Shown(fb, now, clock_.Now());
    if (observer_) observer_(fb, clock_.Now());
}

}  // namespace host
