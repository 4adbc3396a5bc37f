// SPDX-License-Identifier: GPL-2.0-or-later
// The machine on virtual time, for tests and tools. The program runs on a thread of its own,
// but only while the caller waits in one of the Run calls, so the two never run at once: between
// Run calls the program stands still inside one of its waits, and its state can be read freely.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pc/Backend.h"
#include "pc/Console.h"
#include "pc/Machine.h"
#include "pc/PcKeys.h"
#include "pc/Program.h"
#include "pc/SoundEvent.h"

struct PortAccess {
    Micros time;
    std::uint16_t port;
    std::uint8_t value;
    bool write;
};

struct SimOptions {
    MachineOptions machine;  // the player's PC unless a test says otherwise
    bool display = true;     // false: no VGA is found
};

inline constexpr Micros Ms(double milliseconds) {
    return static_cast<Micros>(milliseconds * MicrosPerMilli);
}

class Simulation final : Backend, SoundSink, ConsoleOut {
public:
    explicit Simulation(SimOptions options = {});
    ~Simulation() override;
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    Machine& Pc() { return machine_; }
    Micros Now() const { return machine_.Now(); }

    // Scripted input, at machine times (which must not lie in the past).
    void Press(PcKey key, Micros at);
    void Release(PcKey key, Micros at);
    void Tap(PcKey key, Micros at, Micros hold = Ms(60));
    // Shift+key, as for "|".
    void TapShifted(PcKey key, Micros at, Micros hold = Ms(60));

    // Starts the program; it runs only inside the Run calls.
    void Start(ProgramEntry program);
    // Runs until machine time `until` or the halt. False once the program has halted.
    bool RunUntil(Micros until);
    bool RunFor(Micros span) { return RunUntil(Now() + span); }
    // Runs until the condition holds (looked at in every wait and after every drawing), the
    // halt, or the limit. True when the condition was met.
    bool RunUntil(const std::function<bool()>& condition, Micros limit);

    bool Halted() const { return halted_; }
    // CPU time the program's own thread has used so far (user and system).
    Micros ProgramCpuTime();
    std::optional<int> ExitCode() const { return exitCode_; }

    const std::vector<SoundEvent>& Sounds() const { return sounds_; }
    const std::string& ConsoleText() const { return console_; }
    const std::string& HostErrors() const { return hostErrors_; }
    // From now on every port access is kept; unwatched, the bus costs nothing extra.
    void RecordPorts();
    const std::vector<PortAccess>& PortLog() const { return ports_; }
    // The next console write fails with this DOS error code.
    void FailConsoleWith(int code) { consoleFailure_ = code; }

private:
    struct Abort {};

    // Backend
    void WaitUntil(MachineView& m, Micros deadline) override;
    void Drawn(MachineView& m) override;
    bool DetectVga() override;
    // SoundSink
    void Emit(const SoundEvent& e) override { sounds_.push_back(e); }
    // ConsoleOut
    int Write(std::string_view text) override;

    bool ShouldPause() const;
    void PauseProgram();  // program side: hand control back and wait to be resumed
    void Resume();        // caller side: let the program run until it pauses or ends

    SimOptions options_;
    Machine machine_;
    std::vector<SoundEvent> sounds_;
    std::string console_;
    std::string hostErrors_;
    std::vector<PortAccess> ports_;
    int consoleFailure_ = 0;

    std::thread program_;
    std::mutex mutex_;
    std::condition_variable turnChanged_;
    bool programTurn_ = false;
    bool aborting_ = false;
    bool started_ = false;
    bool halted_ = false;
    std::optional<int> exitCode_;
    Micros stopAt_ = 0;
    const std::function<bool()>* condition_ = nullptr;
    bool conditionMet_ = false;
};
