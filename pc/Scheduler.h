// SPDX-License-Identifier: GPL-2.0-or-later
// The devices' timed events on machine time, run in the order of their times (and, at one
// time, in the order they were set).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "pc/Time.h"

class Scheduler {
public:
    // Names one event set with At; the default one names none.
    struct EventId {
        Micros at = 0;
        std::uint64_t seq = 0;
    };

    Micros Now() const { return now_; }

    // Runs fn when the clock reaches `at` (at once on the next advance if `at` has passed).
    EventId At(Micros at, std::function<void()> fn) {
        EventId id{at, ++seq_};
        events_.emplace(Key(id), std::move(fn));
        return id;
    }
    // Takes back an event that has not run; one that ran or was taken back is no longer there.
    void Cancel(EventId id) { events_.erase(Key(id)); }

    Micros NextEventTime() const {
        return events_.empty() ? Forever : events_.begin()->first.first;
    }

    // Whether events are being run (an event set now for the present runs in this advance).
    bool Running() const { return running_; }
    // Moves the clock to t, running every event due on the way at its own time.
    void AdvanceTo(Micros t) {
        running_ = true;
        while (!events_.empty() && events_.begin()->first.first <= t) {
            auto first = events_.begin();
            if (first->first.first > now_) now_ = first->first.first;
            std::function<void()> fn = std::move(first->second);
            events_.erase(first);
            fn();
        }
        running_ = false;
        if (t > now_) now_ = t;
    }

private:
    using Order = std::pair<Micros, std::uint64_t>;
    static Order Key(EventId id) { return {id.at, id.seq}; }

    Micros now_ = 0;
    std::uint64_t seq_ = 0;
    bool running_ = false;
    std::map<Order, std::function<void()>> events_;
};
