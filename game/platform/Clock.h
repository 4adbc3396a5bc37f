// Machine time in microseconds, and the devices' timed events on it.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

using Micros = std::uint64_t;
inline constexpr Micros Forever = std::numeric_limits<Micros>::max();
inline constexpr Micros MicrosPerMilli = 1000;
inline constexpr Micros MicrosPerSecond = 1000 * MicrosPerMilli;

class Scheduler {
public:
    Micros Now() const { return now_; }

    // Runs fn when the clock reaches `at` (at once on the next advance if `at` has passed).
    void At(Micros at, std::function<void()> fn) { queue_.push({at, seq_++, std::move(fn)}); }

    Micros NextEventTime() const { return queue_.empty() ? Forever : queue_.top().at; }

    // Moves the clock to t, running every event due on the way at its own time.
    void AdvanceTo(Micros t) {
        while (!queue_.empty() && queue_.top().at <= t) {
            Event e = queue_.top();
            queue_.pop();
            if (e.at > now_) now_ = e.at;
            e.fn();
        }
        if (t > now_) now_ = t;
    }

private:
    struct Event {
        Micros at;
        std::uint64_t seq;
        std::function<void()> fn;
        bool operator>(const Event& o) const { return at != o.at ? at > o.at : seq > o.seq; }
    };
    Micros now_ = 0;
    std::uint64_t seq_ = 0;
    std::priority_queue<Event, std::vector<Event>, std::greater<Event>> queue_;
};
