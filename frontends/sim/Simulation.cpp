// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sim/Simulation.h"

#include <pthread.h>

#include <algorithm>
#include <ctime>

// Runs a program against the machine on a second thread, in strict turns with the caller. A Run
// call sets the stop time and condition, then hands over the turn; the machine's waits and
// drawings call back here on the program's thread, which gives the turn back once either is
// reached. The fields both threads use need no lock of their own, since each handover goes through
// the mutex.
Simulation::Simulation(SimOptions options)
    : options_(options), machine_(*this, *this, *this, options.machine) {}

void Simulation::RecordPorts() {
    machine_.Ports().Observe([this](std::uint16_t port, std::uint8_t value, bool write) {
        ports_.push_back({machine_.Now(), port, value, write});
    });
}

Simulation::~Simulation() {
    if (program_.joinable()) {
        {
            // A program standing in a wait would never end by itself and the join would hang.
            // Given the turn with the abort flag set, it throws Abort, which unwinds its stack to
            // the catch in Start.
            std::lock_guard lock(mutex_);
            aborting_ = true;
            programTurn_ = true;
        }
        turnChanged_.notify_all();
        program_.join();
    }
}

void Simulation::Press(PcKey key, Micros at) { machine_.ChangeKey(KeyChange::Press(key), at); }

void Simulation::Release(PcKey key, Micros at) { machine_.ChangeKey(KeyChange::Release(key), at); }

void Simulation::Tap(PcKey key, Micros at, Micros hold) {
    Press(key, at);
    Release(key, at + hold);
}

void Simulation::TapShifted(PcKey key, Micros at, Micros hold) {
    // Shift encloses the key on both sides: with a hold of 60 ms from time 0, shift is down from 0
    // to 80 ms and the key from 10 to 70.
    constexpr Micros shiftLead = Ms(10);
    Press(keys::LeftShift, at);
    Tap(key, at + shiftLead, hold);
    Release(keys::LeftShift, at + shiftLead + hold + shiftLead);
}

void Simulation::Start(ProgramEntry program) {
    started_ = true;
    program_ = std::thread([this, program] {
        {
            std::unique_lock lock(mutex_);
            turnChanged_.wait(lock, [this] { return programTurn_; });
        }
        int code = -1;
        bool aborted = false;
        try {
            if (aborting_) throw Abort{};
            code = RunProgram(machine_, program);
        } catch (const Abort&) {
            aborted = true;
        }
        std::lock_guard lock(mutex_);
        halted_ = true;
        // After an abort the exit code stays empty, though the program counts as halted.
        if (!aborted) exitCode_ = code;
        programTurn_ = false;
        turnChanged_.notify_all();
    });
}

void Simulation::Resume() {
    std::unique_lock lock(mutex_);
    programTurn_ = true;
    turnChanged_.notify_all();
    // Both a pause and the program's end clear the turn, so either one wakes the caller.
    turnChanged_.wait(lock, [this] { return !programTurn_; });
}

void Simulation::PauseProgram() {
    std::unique_lock lock(mutex_);
    programTurn_ = false;
    turnChanged_.notify_all();
    turnChanged_.wait(lock, [this] { return programTurn_; });
    if (aborting_) throw Abort{};
}

bool Simulation::RunUntil(Micros until) {
    if (!started_ || halted_) return !halted_;
    stopAt_ = until;
    condition_ = nullptr;
    Resume();
    return !halted_;
}

bool Simulation::RunUntil(const std::function<bool()>& condition, Micros limit) {
    if (!started_ || halted_) return false;
    stopAt_ = limit;
    // Only the address is kept, and the program's thread calls the condition while the caller
    // waits; it is cleared after the run, before the caller's function can go away.
    condition_ = &condition;
    conditionMet_ = false;
    Resume();
    condition_ = nullptr;
    return conditionMet_;
}

Micros Simulation::ProgramCpuTime() {
    clockid_t cpu;
    timespec used{};
    if (!program_.joinable() || pthread_getcpuclockid(program_.native_handle(), &cpu) != 0 ||
        clock_gettime(cpu, &used) != 0)
        return 0;
    return static_cast<Micros>(used.tv_sec) * MicrosPerSecond +
           static_cast<Micros>(used.tv_nsec) / 1000;
}

bool Simulation::ShouldPause() const {
    return machine_.Now() >= stopAt_ || (condition_ && (*condition_)());
}

void Simulation::WaitUntil(MachineView& m, Micros deadline) {
    // Looked at before time moves, so a condition that already holds stops the run at the present
    // moment.
    if (condition_ && (*condition_)()) {
        conditionMet_ = true;
        PauseProgram();
        return;
    }
    // Time passes up to the deadline or the caller's stop, whichever comes first.
    m.AdvanceTo(std::min(deadline, stopAt_));
    if (ShouldPause()) {
        conditionMet_ = condition_ && (*condition_)();
        PauseProgram();
    }
}

void Simulation::Drawn(MachineView&) {
    if (ShouldPause()) {
        conditionMet_ = condition_ && (*condition_)();
        PauseProgram();
    }
}

bool Simulation::DetectVga() {
    if (!options_.display) hostErrors_ += "no display in this simulation\n";
    return options_.display;
}

int Simulation::Write(std::string_view text) {
    // The failure is used up by one write, whose text is not kept.
    if (consoleFailure_) {
        int code = consoleFailure_;
        consoleFailure_ = 0;
        return code;
    }
    console_.append(text);
    return 0;
}
