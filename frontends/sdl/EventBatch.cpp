// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/EventBatch.h"

#include <algorithm>

#include "pc/Keyboard.h"  // what a flood overruns
#include "frontends/sdl/FreedMemory.h"
#include "frontends/sdl/X11Watch.h"

namespace host {

namespace {

bool IsKey(const SDL_Event& e) { return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP; }

}  // namespace

bool EventBatch::Take(Micros now) {
    bool pump =
        !more_ && !Gathering(now) && (waited_ || !pumped_ || now - *pumped_ >= PumpAgainAfter);
    // Where the window system is X11, what it sent is counted as SDL takes it: a flood may be
    // thinned away to nothing that reaches SDL's queue.
    int sent = 0;
    if (pump) {
        waited_ = false;
        pumped_ = now;
        SDL_PumpEvents();
        sent = X11EventsSeen();
    }
    count_ = SDL_PeepEvents(events_.data(), Size, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (count_ < 0) count_ = 0;
    const int came = std::max(sent, count_);
    if (pump && came > 0) {
        Came(now, came);
        if (came > static_cast<int>(KeyboardBufferBytes)) flooded_ = true;
    } else if (pump && flooded_) {
        // The flood is all taken: what it passed through is given back.
        flooded_ = false;
        ReturnFreedMemory();
    }
    next_ = 0;
    more_ = count_ == Size;
    keys_ = 0;
    for (int i = 0; i < count_; ++i) keys_ += IsKey(events_[i]);
    return count_ > 0;
}

bool EventBatch::Next(SDL_Event& e, Micros now) {
    if (next_ == count_ && !Take(now)) return false;
    e = events_[next_++];
    keys_ -= IsKey(e);
    return true;
}

void EventBatch::Came(Micros now, int sent) {
    // Gathered events are taken once the gathering is over: those found then came within it,
    // and keep coming.
    gathering_ = last_ && now < (gathering_ ? GatheredAt() : *last_) + EventGather;
    gather_ = EventGather;
    if (gathering_ && sent > static_cast<int>(KeyboardBufferBytes)) {
        // A flood: its rate over the span since the last events.
        Micros span = std::max<Micros>(now - *last_, 1);
        gather_ =
            std::clamp(span * FloodEvents / static_cast<Micros>(sent), FloodGatherMin, FloodGather);
    }
    last_ = now;
}

}  // namespace host
