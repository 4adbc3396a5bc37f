// SPDX-License-Identifier: GPL-2.0-or-later
// The audio device's count of samples against real time. The device asks for block after block;
// the clock keeps one steady mapping from real-time stamps to sample positions, so that an event
// stamped R is handed to the device at R + latency, at its exact sample. It follows the device
// when its clock drifts from the system's, takes the device's own rate when that is plainly not
// the nominal one (virtual devices that sleep whole milliseconds), and starts over after a stall.
#pragma once
#include <cmath>
#include <cstdint>

#include "pc/Time.h"
#include "render/sound/Timeline.h"

namespace host {

class DeviceClock {
public:
    static constexpr double DriftSmoothing = 0.05;               // per block
    static constexpr double DriftLimit = 2.0 * MicrosPerMilli;   // followed in one step
    static constexpr double StallLimit = 40.0 * MicrosPerMilli;  // starts over
    static constexpr double RateBaseline =
        static_cast<double>(MicrosPerSecond);      // before the rate is measured
    static constexpr double RateTolerance = 2e-3;  // a real device is far closer

    DeviceClock(int rate, Micros latency)
        : nominal_(rate / static_cast<double>(MicrosPerSecond)),
          perMicro_(nominal_),
          latency_(static_cast<double>(latency)) {}

    // The device asks at real time `now` for the block that starts at sample `position`.
    Timeline Block(Micros now, std::uint64_t position) {
        const double t = static_cast<double>(now), p = static_cast<double>(position);
        if (!anchored_ || std::abs(t - HandOver(p)) > StallLimit) {
            Anchor(t, p);
        } else {
            FollowRate(t, p);
            drift_ += (t - HandOver(p) - drift_) * DriftSmoothing;
            if (std::abs(drift_) > DriftLimit) {
                originReal_ += drift_;
                drift_ = 0;
            }
        }
        Timeline line;
        line.origin = static_cast<Micros>(std::floor(originReal_));
        line.originSample =
            originSample_ + (static_cast<double>(line.origin) + latency_ - originReal_) * perMicro_;
        line.samplesPerMicro = perMicro_;
        return line;
    }

    // The real time at which the device is expected to take sample `position`.
    double HandOver(double position) const {
        return originReal_ + (position - originSample_) / perMicro_;
    }

private:
    void Anchor(double real, double position) {
        anchored_ = true;
        originReal_ = baseReal_ = real;
        originSample_ = basePosition_ = position;
        drift_ = 0;
    }

    void FollowRate(double real, double position) {
        if (real - baseReal_ < RateBaseline) return;
        double measured = (position - basePosition_) / (real - baseReal_);
        double wanted = std::abs(measured / nominal_ - 1) > RateTolerance ? measured : nominal_;
        if (std::abs(wanted / perMicro_ - 1) < RateTolerance / 4) return;
        // The mapping stays continuous at this block: same hand-over time, new slope.
        originReal_ = HandOver(position);
        originSample_ = position;
        perMicro_ = wanted;
    }

    double nominal_;   // samples per microsecond the device claims
    double perMicro_;  // samples per microsecond the mapping uses
    double latency_;
    bool anchored_ = false;
    double originReal_ = 0;  // when sample originSample_ is taken by the device
    double originSample_ = 0;
    double baseReal_ = 0, basePosition_ = 0;  // where the rate is measured from
    double drift_ = 0;  // smoothed lateness of the device's requests, microseconds
};

}  // namespace host
