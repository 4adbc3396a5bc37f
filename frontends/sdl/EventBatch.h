// SPDX-License-Identifier: GPL-2.0-or-later
// The window system's events, taken from SDL's queue all at once: one pump of the window system
// and one copy for everything it had queued, however many (SDL_PollEvent pumps it again for every
// event, a system call or more each). What one wait leaves is the next one's, in order.
#pragma once
#include <SDL_events.h>

#include <array>

namespace host {

class EventBatch {
public:
    // The next event, pumping the window system only when none is left from the last pump;
    // false when there is none.
    bool Next(SDL_Event& e);
    // Key events taken but not yet handed out: they still count against what may wait.
    int KeysHeld() const { return keys_; }

private:
    static constexpr int Size = 64;
    bool Take();

    std::array<SDL_Event, Size> events_;
    int count_ = 0, next_ = 0;
    int keys_ = 0;
    bool more_ = false;  // the last take filled the batch: SDL's queue may hold more
};

}  // namespace host
