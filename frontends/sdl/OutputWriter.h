// SPDX-License-Identifier: GPL-2.0-or-later
// The host's text on standard output and standard error, written by a thread of its own so that
// a reader who does not read can never stall the program or its window. Text waits in a bounded
// buffer per stream; what does not fit is dropped and counted. A stream that cannot be written
// (its reader went away) is said once on standard error, and its further text dropped.
#pragma once
#include <cstddef>
#include <memory>
#include <string_view>

#include "pc/Time.h"

namespace host {

inline constexpr std::size_t OutputBufferBytes = 64 * 1024;  // per stream
// How long the end of the program waits for text still to be written once the stream has stopped
// taking it: short enough to end promptly when nobody reads.
inline constexpr Micros OutputFlushPatience = 20 * MicrosPerMilli;
// How long it waits for a writer that is merely slow to run, as on a busy machine, while the
// stream would take the text.
inline constexpr Micros OutputSchedulingPatience = 2 * MicrosPerSecond;

class OutputWriter {
public:
    enum Stream { Out, Err, StreamCount };

    // Without `ownThread` (a system that has no thread to spare) text is written at once.
    explicit OutputWriter(bool ownThread = true);
    // Waits for the text handed over: up to OutputFlushPatience once a stream stops taking it,
    // up to OutputSchedulingPatience in all; then leaves the rest.
    ~OutputWriter();
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    // Hands text over; never waits for the stream.
    void Write(Stream stream, std::string_view text);

    struct State;

private:
    std::shared_ptr<State> state_;  // shared with the writing thread, which may outlive us
    bool ownThread_;
};

}  // namespace host
