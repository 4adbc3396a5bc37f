#include "sim/ReplaySession.h"

SimOptions ReplaySimOptions(const Recording& r) {
    SimOptions o;
    o.machine = ReplayMachineOptions(r);
    return o;
}

ReplaySession::ReplaySession(const Recording& r, ProgramEntry program)
    : recording_(r), sim_(ReplaySimOptions(r)), feed_(sim_.Pc(), r) {
    sim_.Start(program);
}

RecordedEnd ReplaySession::RunToEnd() {
    const RecordedEnd& recorded = recording_.end;
    // A halt at the recorded time is seen only when the run may go a microsecond beyond it.
    sim_.RunUntil(recorded.how == EndKind::Halt ? recorded.time + 1 : recorded.time);
    SoundDigest sound;
    for (const SoundEvent& e : sim_.Sounds()) sound.Add(e);
    if (sim_.Halted()) return EndNow(sim_.Pc(), EndKind::Halt, sim_.ExitCode().value_or(-1), sound);
    return EndNow(sim_.Pc(), EndKind::Host, recorded.code, sound);
}
