// SPDX-License-Identifier: GPL-2.0-or-later
// Interrupt and termination requests (Ctrl+C in a terminal, SIGTERM from the system) end the
// program as the window's close button does. Every thread holds them back; one thread of their
// own takes them and wakes the program thread's wait through a descriptor, so a request is seen
// at once whatever the program thread is doing. During the start-up, before the program first
// looks, there is nothing to undo and a request ends the process at once; but a recording to be
// written is something, and then the program looks from the start. A reader gone away from a
// pipe is no reason to end: SIGPIPE is ignored and the write reports its error.
#pragma once

namespace host {

class StopSignals {
public:
    // Comes before any other thread of the process starts, so that every thread holds them
    // back; stays so for the rest of the process. A request waits until Start.
    // Without `installed` (a system that has none) no request ever comes.
    explicit StopSignals(bool installed = true);
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Requests are taken from now on, attended already if `attend`.
    void Start(bool attend);
    // The program thread looks at requests from now on (see Requested); or, with false, not for
    // a while: through a long call with nothing to undo, a request ends the process at once.
    void Attend(bool attend = true);
    // Whether a stop was asked for.
    bool Requested() const;
    // Readable once a stop was asked for: a wait includes it.
    int Descriptor() const;
};

}  // namespace host
