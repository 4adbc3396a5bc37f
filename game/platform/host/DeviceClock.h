// The audio device's count of samples against real time. The device asks for block after block;
// the clock keeps one steady mapping from real-time stamps to sample positions, so that an event
// stamped R is handed to the device at R + latency, at its exact sample. It follows the device
// when the device's crystal drifts from the system clock, and starts over after a stall.
#pragma once
#include <cmath>
#include <cstdint>

#include "../Clock.h"
#include "../sound/Timeline.h"

namespace host {

class DeviceClock {
public:
    static constexpr double DriftSmoothing = 0.02;              // per block
    static constexpr double DriftLimit = 2.0 * MicrosPerMilli;  // followed in one step
    static constexpr double StallLimit = 40.0 * MicrosPerMilli; // starts over

    DeviceClock(int rate, Micros latency) : rate_(rate), latency_(static_cast<double>(latency)) {}

    // The device asks at real time `now` for the block that starts at sample `position`.
    Timeline Block(Micros now, std::uint64_t position) {
        const double t = static_cast<double>(now), p = static_cast<double>(position);
        if (!anchored_) {
            Anchor(t, p);
        } else {
            double lateness = t - HandOver(p);
            if (std::abs(lateness) > StallLimit) {
                Anchor(t, p);
            } else {
                drift_ += (lateness - drift_) * DriftSmoothing;
                if (std::abs(drift_) > DriftLimit) {
                    originReal_ += drift_;
                    drift_ = 0;
                }
            }
        }
        Timeline line;
        line.rate = rate_;
        line.origin = static_cast<Micros>(std::floor(originReal_));
        line.originSample =
            originSample_ + (static_cast<double>(line.origin) + latency_ - originReal_) * rate_ / 1e6;
        return line;
    }

    // The real time at which the device is expected to take sample `position`.
    double HandOver(double position) const { return originReal_ + (position - originSample_) * 1e6 / rate_; }

private:
    void Anchor(double real, double position) {
        anchored_ = true;
        originReal_ = real;
        originSample_ = position;
        drift_ = 0;
    }

    int rate_;
    double latency_;
    bool anchored_ = false;
    double originReal_ = 0;    // when sample originSample_ was taken by the device
    double originSample_ = 0;
    double drift_ = 0;         // smoothed lateness of the device's requests, microseconds
};

}  // namespace host
