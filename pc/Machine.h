// SPDX-License-Identifier: GPL-2.0-or-later
// The one PC the game runs on: clock, framebuffer, ports, keyboard, speaker, the FM card when it
// has one, the graphics library and the run-time library, over a backend that is either the
// player's real PC or the simulation. It builds every device itself, from its options.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/BiosKeyboard.h"
#include "pc/Backend.h"
#include "pc/Scheduler.h"
#include "pc/Console.h"
#include "pc/DrawCostModel.h"
#include "pc/Framebuffer.h"
#include "pc/KeyChange.h"
#include "pc/Keyboard.h"
#include "pc/MachineView.h"
#include "pc/OplChip.h"
#include "pc/PortBus.h"
#include "pc/ProgramHalt.h"
#include "pc/RunTime.h"
#include "pc/SoundEvent.h"
#include "pc/Speaker.h"
#include "pc/graph/GraphLibrary.h"

inline constexpr std::uint32_t DefaultHeapBytes =
    512 * 1024;  // conventional memory left to a program

// The PC to build. The defaults are the player's PC.
struct MachineOptions {
    bool fmCard = true;         // an AdLib-compatible card; without it 0x388/0x389 read 0xFF
    bool periodDrawing = true;  // charge drawing the time it took on the period PC
    std::uint32_t heapBytes = DefaultHeapBytes;
    Micros startTimeOfDay = 0;  // microseconds since midnight when the machine starts
};

class Machine final : public MachineView {
public:
    Machine(Backend& backend, SoundSink& sound, ConsoleOut& console, MachineOptions options = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Micros Now() const override { return scheduler_.Now(); }
    Framebuffer& Screen() { return screen_; }
    const Framebuffer& Screen() const override { return screen_; }
    PortBus& Ports() { return ports_; }
    const Keyboard& Keys() const { return keyboard_; }
    BiosKeyboard& Bios() { return bios_; }
    Speaker& PcSpeaker() { return speaker_; }
    graph::GraphLibrary& Graph() { return *graph_; }
    const MachineOptions& Options() const { return options_; }

    // Called with every keyboard byte when it reaches port 0x60, at its machine time.
    using KeyByteWatcher = std::function<void(Micros, std::uint8_t)>;
    void WatchKeyBytes(KeyByteWatcher watcher) { keyWatcher_ = std::move(watcher); }

    // The one way in for keys and time, whatever drives the machine (MachineView).
    void ChangeKey(const KeyChange& change, Micros at) override;
    // The present, or the next microsecond once the program has run at the present (MachineView).
    Micros EarliestInput() const override { return programAt_ == Now() ? Now() + 1 : Now(); }
    // A byte that reaches the keyboard controller by itself at `at` (a recording's); `then`
    // runs right after it arrived.
    void ArriveKeyByte(std::uint8_t byte, Micros at, std::function<void()> then = {});
    // Ends the program with `code` when time reaches `at` (a replay's recorded end), if `ready`
    // (asked then) agrees.
    void HaltAt(Micros at, int code, std::function<bool()> ready = {});
    void AdvanceTo(Micros t) override { scheduler_.AdvanceTo(t); }

    // Time passes: the backend waits (host) or jumps (simulation) until `deadline`.
    void WaitUntil(Micros deadline);
    // Waits until a key is in the BIOS buffer.
    void WaitForKey();
    bool WaitingForKey() const override { return waitingForKey_; }
    // Drawing work done; charges its period cost to the clock.
    void ChargeDrawing(std::initializer_list<graph::DrawWork> work);

    Micros TimeOfDay() const { return (options_.startTimeOfDay + Now()) % MicrosPerDay; }

    // The run-time library the program calls.
    RunTime& Rtl() { return rtl_; }
    const RunTime& Rtl() const { return rtl_; }

    // The machine the running program uses. Inline: every port access and service asks.
    static Machine& Current() {
        if (!current_) NoCurrentMachine();
        return *current_;
    }
    static bool HasCurrent() { return current_ != nullptr; }

private:
    friend class MachineScope;
    void When(Micros at, std::function<void()> change);
    // Every byte the keyboard controller latches at port 0x60 comes here first.
    void KeyByte(std::uint8_t byte);
    [[noreturn]] static void NoCurrentMachine();
    static inline Machine* current_ = nullptr;
    class GraphServices;
    class RunTimeLink;

    Backend& backend_;
    SoundSink& sound_;
    MachineOptions options_;
    Scheduler scheduler_;
    Framebuffer screen_;
    PortBus ports_;
    Keyboard keyboard_;
    BiosKeyboard bios_;
    Speaker speaker_;
    std::optional<OplChip> fmCard_;
    DrawCostModel cost_;
    std::unique_ptr<GraphServices> graphServices_;
    std::unique_ptr<graph::GraphLibrary> graph_;
    std::unique_ptr<RunTimeLink> runTimeLink_;
    RunTime rtl_;
    bool waitingForKey_ = false;
    // The time the program last ran at, when it gave the machine the turn (none before that).
    Micros programAt_ = Forever;
    KeyByteWatcher keyWatcher_;
};

// Makes a machine the current one for as long as it lives.
class MachineScope {
public:
    explicit MachineScope(Machine& m);
    ~MachineScope();
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;

private:
    Machine* previous_;
};
