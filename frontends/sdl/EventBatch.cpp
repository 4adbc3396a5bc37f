// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/EventBatch.h"

namespace host {

namespace {

bool IsKey(const SDL_Event& e) { return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP; }

}  // namespace

bool EventBatch::Take() {
    if (!more_) SDL_PumpEvents();
    count_ = SDL_PeepEvents(events_.data(), Size, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (count_ < 0) count_ = 0;
    next_ = 0;
    more_ = count_ == Size;
    keys_ = 0;
    for (int i = 0; i < count_; ++i) keys_ += IsKey(events_[i]);
    return count_ > 0;
}

bool EventBatch::Next(SDL_Event& e) {
    if (next_ == count_ && !Take()) return false;
    e = events_[next_++];
    keys_ -= IsKey(e);
    return true;
}

}  // namespace host
