// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/Machine.h"

#include <algorithm>
#include <stdexcept>

#include "dos/System.h"

// Joins the devices to the program and the backend around one scheduler clock. The two nested
// adapters let the graphics and run-time libraries call back into the machine, for drawing cost,
// fatal errors, time and waits. WaitUntil, WaitForKey and ChargeDrawing note the present in
// programAt_ before they hand over time, and EarliestInput uses that to keep a key change from
// landing at a moment the program has already seen. Keyboard bytes come back through KeyByte on
// their way to the BIOS buffer.
class Machine::GraphServices : public graph::MachineServices {
public:
    explicit GraphServices(Machine& m) : m_(m) {}
    bool DetectVga() override { return m_.backend_.DetectVga(); }
    [[noreturn]] void Fatal(const std::string& line) override { m_.rtl_.Fail(line, 1); }
    void Charge(std::initializer_list<graph::DrawWork> work) override { m_.ChargeDrawing(work); }

private:
    Machine& m_;
};

class Machine::RunTimeLink : public RunTimeServices {
public:
    explicit RunTimeLink(Machine& m) : m_(m) {}
    Micros Now() const override { return m_.Now(); }
    Micros TimeOfDay() const override { return m_.TimeOfDay(); }
    void WaitUntil(Micros deadline) override { m_.WaitUntil(deadline); }
    void WaitForKey() override { m_.WaitForKey(); }

private:
    Machine& m_;
};

Machine::Machine(Backend& backend, SoundSink& sound, ConsoleOut& console, MachineOptions options)
    : backend_(backend),
      sound_(sound),
      options_(options),
      keyboard_(scheduler_, ports_),
      speaker_(scheduler_, ports_, sound_),
      cost_(options.periodDrawing),
      graphServices_(std::make_unique<GraphServices>(*this)),
      graph_(std::make_unique<graph::GraphLibrary>(screen_, *graphServices_)),
      runTimeLink_(std::make_unique<RunTimeLink>(*this)),
      rtl_(*runTimeLink_, ports_, bios_, console, options.heapBytes) {
    if (options.fmCard) fmCard_.emplace(scheduler_, ports_, sound_);
    keyboard_.OnByte([this](std::uint8_t b) { KeyByte(b); });
}

// Defined here, where GraphServices and RunTimeLink are complete types, as their unique_ptr
// members need for deletion.
Machine::~Machine() = default;

void Machine::KeyByte(std::uint8_t byte) {
    if (keyWatcher_) keyWatcher_(Now(), byte);
    bios_.OnByte(byte);
}

void Machine::When(Micros at, std::function<void()> change) {
    at = std::max(at, Now());
    scheduler_.At(at, std::move(change));
    // Due already: it happens now, with what it sets off at once (a key's first byte at the
    // port), before the program goes on, as a replay of it will have it.
    if (at == Now() && !scheduler_.Running()) scheduler_.AdvanceTo(Now());
}

void Machine::ChangeKey(const KeyChange& change, Micros at) {
    // With the program last run at 5000 and the clock still there, a change stamped 4000 or 5000
    // happens at 5001.
    When(std::max(at, EarliestInput()), [this, change] {
        switch (change.kind) {
            case KeyChange::Kind::Press:
                keyboard_.Press(change.key);
                break;
            case KeyChange::Kind::Release:
                keyboard_.Release(change.key);
                break;
            case KeyChange::Kind::ReleaseAll:
                keyboard_.ReleaseAll();
                break;
        }
    });
}
void Machine::ArriveKeyByte(std::uint8_t byte, Micros at, std::function<void()> then) {
    When(at, [this, byte, then = std::move(then)] {
        keyboard_.Arrive(byte);
        if (then) then();
    });
}

void Machine::HaltAt(Micros at, int code, std::function<bool()> ready) {
    // Only ever at a time ahead: the end is the program's to meet, never the caller's.
    scheduler_.At(std::max(at, Now()), [code, ready = std::move(ready)] {
        if (!ready || ready()) throw ProgramHalt{code};
    });
}

void Machine::WaitUntil(Micros deadline) {
    programAt_ = Now();
    while (Now() < deadline) backend_.WaitUntil(*this, deadline);
}

void Machine::WaitForKey() {
    programAt_ = Now();
    // Tells the backend, through WaitingForKey, that only a key can end this wait; a key already
    // in the buffer skips the loop.
    waitingForKey_ = true;
    while (!bios_.HasKey()) backend_.WaitUntil(*this, scheduler_.NextEventTime());
    waitingForKey_ = false;
}

void Machine::ChargeDrawing(std::initializer_list<graph::DrawWork> work) {
    if (!cost_.Enabled()) return;
    Micros cost = 0;
    for (const graph::DrawWork& w : work) cost += cost_.Charge(w.kind, w.count);
    // A cost below one microsecond stays in the model's carry: 8 solid pixels cost 0.5, so from an
    // empty carry the first such charge returns 0 and the second 1.
    if (cost == 0) return;
    programAt_ = Now();
    scheduler_.AdvanceTo(Now() + cost);
    backend_.Drawn(*this);
}

void Machine::NoCurrentMachine() { throw std::logic_error("no machine is running a program"); }

// Scopes nest: each restores the machine it found, so they must end in reverse order of their
// start.
MachineScope::MachineScope(Machine& m) : previous_(Machine::current_) { Machine::current_ = &m; }
MachineScope::~MachineScope() { Machine::current_ = previous_; }
