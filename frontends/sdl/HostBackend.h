// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's time and input on the player's PC. Machine time is mapped onto real time; a
// wait sleeps until real time reaches its deadline, pumping the window's events meanwhile and
// presenting a changed frame at the display's rate. Keys reach the machine at the machine time
// of the moment they were seen. Closing the window ends the program with exit code 0.
#pragma once
#include <SDL_events.h>

#include <functional>
#include <memory>
#include <optional>

#include "pc/Backend.h"
#include "pc/MachineView.h"
#include "pc/Framebuffer.h"
#include "frontends/sdl/EventBatch.h"
#include "frontends/sdl/FramePace.h"
#include "frontends/sdl/Gamepads.h"
#include "frontends/sdl/KeyInput.h"
#include "frontends/sdl/HostSettings.h"
#include "frontends/sdl/OutputWriter.h"
#include "frontends/sdl/RealClock.h"
#include "frontends/sdl/StopSignals.h"
#include "frontends/sdl/TimeMap.h"
#include "frontends/sdl/Window.h"

namespace host {

inline constexpr Micros IdleWake =
    MicrosPerSecond;  // a wait for a key wakes this often, to no purpose
// Where the window system gives no descriptor to wait on, a wait looks at the stop signals this
// often. Windows sends a GUI program no stop signals: its stops are the window's close, an event
// that ends the wait itself.
#if defined(_WIN32)
inline constexpr Micros StopCheck = IdleWake;
#else
inline constexpr Micros StopCheck = 20 * MicrosPerMilli;
#endif
// The start-up runs ahead of real time by this much at most (see StartUp).
inline constexpr Micros StartLead = 100 * MicrosPerMilli;
// The machine this far ahead of real time leaves room for the start-up's spare work.
inline constexpr Micros SpareWorkRoom = 5 * MicrosPerMilli;

using PresentObserver = std::function<void(const Framebuffer&, Micros real)>;

class HostBackend final : public Backend {
public:
    // With `yieldFor`, a wait hands its thread to it instead of sleeping (see HostPlatform).
    HostBackend(const RealClock& clock, TimeMap& map, StopSignals& signals, OutputWriter& output,
                const HostSettings& settings = {}, std::function<void(Micros)> yieldFor = {});
    ~HostBackend() override;

    // The machine whose program is about to run.
    void Attach(MachineView& m) { machine_ = &m; }
    void Detach() { machine_ = nullptr; }
    void OnPresent(PresentObserver observer) { observer_ = std::move(observer); }
    // Called as the PC stops at Pause and as it resumes, with the real time it stood still.
    void OnPause(std::function<void()> pause, std::function<void(Micros)> resume) {
        pause_ = std::move(pause);
        resume_ = std::move(resume);
    }
    // Runs `work` once, as soon as the machine's time is SpareWorkRoom ahead of real time (the
    // program waits, or its drawing has run ahead): what the start-up need not wait for.
    void AtFirstSpareTime(std::function<void()> work) { spareWork_ = std::move(work); }
    // Runs `work` as each wait begins, where the program has just given the machine the turn.
    void AtWaits(std::function<void(MachineView&)> work) { waitWork_ = std::move(work); }
    // There is no display, and that has been said: the graphics find no VGA, quietly.
    void WithoutDisplay() { noDisplay_ = true; }
    // The PC's keyboard plays a recording; typed keys never reach it.
    void Replaying() { replaying_ = true; }
    // Ends the program with `code` at the first wait or drawing where `check` holds.
    void EndWhen(std::function<bool()> check, int code) {
        endCheck_ = std::move(check);
        endCode_ = code;
    }
    // Whether the host ended the program (the window closed, Esc during a replay).
    bool EndedByHost() const { return endedByHost_; }

    void WaitUntil(MachineView& m, Micros deadline) override;
    void Drawn(MachineView& m) override;
    bool DetectVga() override;

private:
    [[noreturn]] void EndProgram(int code);
    // Pumps events and presents until real time `until` or until input reached the machine
    // (then true). Keys are stamped no later than machine time `latest`.
    bool Serve(MachineView& m, Micros until, Micros latest);
    bool Handle(MachineView& m, const SDL_Event& e, Micros latest);
    // Does what a key meant; true when the wait must look again (input for the PC, a pause).
    bool Act(MachineView& m, KeyOutcome outcome);
    // Decides, as SDL queues it, whether an event is kept (1) or dropped (0).
    static int Admit(void* backend, SDL_Event* e);
    // Ends the program when a stop was asked for or the window was taken away.
    void EndIfStopped();
    // Stamps input seen now: the machine time of now, within the machine's present and the
    // wait's deadline, which the machine then reaches. The one place input gets its time.
    Micros StampInput(MachineView& m, Micros latest);
    // Whether the program is still in its start-up, which runs ahead of real time: until it
    // first waits for a key or gets StartLead ahead, then real time takes it from where it is.
    bool StartingUp(MachineView& m, Micros due);
    // Runs the spare work if real time is far enough behind `due`.
    void SpareWork(Micros due);
    // The PC stands still until Pause comes again; the window and the host's keys still work.
    void Paused(MachineView& m);
    // Sleeps until the window system has events, or `most` at most.
    void AwaitEvents(Micros most);
    // How long a wait may sleep before it looks for input that does not wake it.
    Micros Wake() const { return gamepads_.Any() ? GamepadPoll : IdleWake; }
    Micros NextShow(MachineView& m) const { return pace_.NextShow(m.Screen()); }
    void Show(MachineView& m, Micros now);

    const RealClock& clock_;
    TimeMap& map_;
    StopSignals& signals_;
    OutputWriter& output_;
    HostSettings settings_;
    std::function<void(Micros)> yieldFor_;
    MachineView* machine_ = nullptr;
    KeyEntry keys_;
    Gamepads gamepads_;  // after the window's end, so SDL's video outlives no controller
    std::unique_ptr<Window> window_;
    std::optional<int> events_;  // the window system's descriptor, when it has one
    EventBatch batch_;
    FramePace pace_;
    bool noDisplay_ = false;
    PresentObserver observer_;
    bool keysDropped_ = false;  // key events were dropped since the queue was last empty
    std::function<void()> pause_;
    std::function<void(Micros)> resume_;
    std::function<void()> spareWork_;
    std::function<void(MachineView&)> waitWork_;
    bool replaying_ = false;
    bool startingUp_ = true;
    bool endedByHost_ = false;
    std::function<bool()> endCheck_;
    int endCode_ = 0;
};

}  // namespace host
