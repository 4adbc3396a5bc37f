// SPDX-License-Identifier: GPL-2.0-or-later
// A step in level, band-limited so that a square wave made of such steps does not alias: each
// step is spread over a few samples as an integrated windowed sinc, placed at its exact fraction
// of a sample. The steps are summed as per-sample differences and integrated on the way out.
#pragma once
#include <array>

class BandLimitedStep {
public:
    static constexpr int HalfWidth = 16;  // samples each side of a step; also the output delay
    static constexpr int Taps = 2 * HalfWidth + 2;

    // Builds the shared table now, so that no step added later (on an audio thread) allocates.
    BandLimitedStep();

    // Adds a step of `height` taking place `fraction` (0 <= fraction < 1) of a sample into the
    // next sample that Next() gives. It is heard HalfWidth samples later than it happens.
    void AddStep(double fraction, double height);
    // The next output sample: the sum of all steps so far, band-limited.
    double Next() {
        level_ += ring_[head_];
        ring_[head_] = 0;
        head_ = (head_ + 1) & RingMask;
        // Once the last step has passed, the level is exactly the sum of the steps, with no
        // rounding left over: a speaker switched off gives true zeros.
        if (pending_ > 0 && --pending_ == 0) level_ = settledLevel_;
        return level_;
    }
    // Every step has passed: the output stays at its level until the next one.
    bool Settled() const { return pending_ == 0; }

private:
    static constexpr int RingSize = 64;  // a power of two above Taps
    static constexpr int RingMask = RingSize - 1;
    static_assert(RingSize > Taps);

    std::array<double, RingSize> ring_{};
    int head_ = 0;
    double level_ = 0;
    double settledLevel_ = 0;  // the sum of every step's height
    int pending_ = 0;          // samples until the last step has passed
};
