// SPDX-License-Identifier: GPL-2.0-or-later
// The window system's events, taken from SDL's queue all at once: one pump of the window system
// and one copy for everything it had queued, however many (SDL_PollEvent pumps it again for every
// event, a system call or more each). What one wait leaves is the next one's, in order. While
// events keep coming (a flood of keys, a paste), the window system is pumped only once they have
// gathered a while: each wake-up and each event it is asked for costs, however few reach the PC.
// Once a flood is all taken, the memory its events passed through is given back to the system.
#pragma once
#include <SDL_events.h>

#include <array>
#include <optional>

#include "pc/Time.h"

namespace host {

// Events taken this soon after the ones before: the next ones are let gather this long before
// they are taken (events that come one by one, such as a held key's repeats, are taken at once).
inline constexpr Micros EventGather = 10 * MicrosPerMilli;
// Once more came in one gathering than the PC's keyboard holds (a flood, which it overruns
// on), the next ones gather until about FloodEvents have come at the rate seen: fewer
// wake-ups, each taking more, cost less. Never longer than FloodGather, so that the close
// button is still answered at once, nor shorter than FloodGatherMin; a flood faster than that
// is still read as fast as it comes, and a key after it is not kept waiting behind it.
inline constexpr Micros FloodEvents = 512;
inline constexpr Micros FloodGather = 40 * MicrosPerMilli;
inline constexpr Micros FloodGatherMin = 2 * MicrosPerMilli;
// Without a wait between, the window system is pumped again only this long after it last was:
// one wake-up asks it once (each pump costs a few system calls, the controllers' too), and
// whatever came meanwhile makes the next wait's descriptor ready at once.
inline constexpr Micros PumpAgainAfter = MicrosPerMilli;

class EventBatch {
public:
    // The next event, pumping the window system only when none is left from the last pump and
    // the events are not gathering at real time `now`; false when there is none.
    bool Next(SDL_Event& e, Micros now);
    // Key events taken but not yet handed out: they still count against what may wait.
    int KeysHeld() const { return keys_; }
    // Whether events keep coming at `now`, and are left to gather until GatheredAt().
    bool Gathering(Micros now) const { return gathering_ && now < GatheredAt(); }
    Micros GatheredAt() const { return last_.value_or(0) + gather_; }
    // The thread slept (or waited on the window system) since it last took events: the next
    // take pumps.
    void Waited() { waited_ = true; }

private:
    static constexpr int Size = 64;
    bool Take(Micros now);
    // The window system had `sent` events at `now`: whether they keep coming.
    void Came(Micros now, int sent);

    std::array<SDL_Event, Size> events_;
    int count_ = 0, next_ = 0;
    int keys_ = 0;
    bool more_ = false;             // the last take filled the batch: SDL's queue may hold more
    std::optional<Micros> last_;    // when the window system last had events
    bool gathering_ = false;        // they came that soon after the ones before
    Micros gather_ = EventGather;   // how long the next ones are let gather
    bool flooded_ = false;          // more came at once than the keyboard holds, not all taken yet
    bool waited_ = true;            // since the last pump
    std::optional<Micros> pumped_;  // when the window system was last pumped
};

}  // namespace host
