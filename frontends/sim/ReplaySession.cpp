// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sim/ReplaySession.h"

// Turns a simulated session into a recording, and runs a recording again to see how it ends. The
// feed is tied to the simulation's machine before the program starts, and each end carries a
// digest of the sounds so far.
SimOptions ReplaySimOptions(const Recording& r) {
    SimOptions o;
    o.machine = ReplayMachineOptions(r);
    return o;
}

namespace {

SoundDigest DigestOf(const std::vector<SoundEvent>& events) {
    SoundDigest d;
    for (const SoundEvent& e : events) d.Add(e);
    return d;
}

}  // namespace

Recording FinishRecording(Simulation& sim, const Recorder& recorder) {
    if (sim.Halted())
        return recorder.Finish(EndKind::Halt, sim.ExitCode().value_or(-1), DigestOf(sim.Sounds()));
    return recorder.Finish(EndKind::Host, 0, DigestOf(sim.Sounds()));
}

// The recording is kept by reference, so it must outlive the session.
ReplaySession::ReplaySession(const Recording& r, ProgramEntry program)
    : recording_(r), sim_(ReplaySimOptions(r)), feed_(sim_.Pc(), r) {
    sim_.Start(program);
}

RecordedEnd ReplaySession::RunToEnd() {
    const RecordedEnd& recorded = recording_.end;
    // A halt at the recorded time is seen only when the run may go a microsecond beyond it.
    sim_.RunUntil(recorded.how == EndKind::Halt ? recorded.time + 1 : recorded.time);
    if (recorded.how != EndKind::Halt && !sim_.Halted()) {
        // The program can pass through several states within the end's microsecond, so it goes on
        // until one matches the recorded stop: for an end at 5000 the limit is 5001.
        auto atEnd = [&] { return AtRecordedStop(sim_.Pc(), recorded, DigestOf(sim_.Sounds())); };
        if (!atEnd()) sim_.RunUntil(atEnd, recorded.time + 1);
    }
    SoundDigest sound = DigestOf(sim_.Sounds());
    if (sim_.Halted()) return EndNow(sim_.Pc(), EndKind::Halt, sim_.ExitCode().value_or(-1), sound);
    return EndNow(sim_.Pc(), recorded.how, recorded.code, sound);
}
