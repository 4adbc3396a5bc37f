// SPDX-License-Identifier: GPL-2.0-or-later
// A recording replayed on the simulated PC: the PC it was recorded on, its keyboard bytes at
// their machine times, run to its recorded end.
#pragma once
#include "record/Recording.h"
#include "record/RecordingFile.h"
#include "record/Replay.h"
#include "frontends/sim/Simulation.h"

SimOptions ReplaySimOptions(const Recording& r);

// A session on the simulated PC so far, as a recording: ended by its program's halt, or else by
// the host at this moment.
Recording FinishRecording(Simulation& sim, const Recorder& recorder);

class ReplaySession {
public:
    // Starts the program; it runs only inside the Run calls (see Simulation).
    ReplaySession(const Recording& r, ProgramEntry program);
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    Simulation& Sim() { return sim_; }
    // Runs to the recorded end and says how this replay ended there: the program halting at
    // the recorded time, or, for an end by the host or a cut, the machine standing at that time.
    RecordedEnd RunToEnd();

private:
    const Recording& recording_;
    Simulation sim_;
    ReplayFeed feed_;
};
