// SPDX-License-Identifier: GPL-2.0-or-later
// A sound chip's samples, made at the chip's own rate, brought to the mixer's by linear
// interpolation between the chip's last two samples, as the chip's emulators resample their own.
// Whole-number rates, so that the two clocks never drift apart.
#pragma once
#include <cstdint>

class ChipResampler {
public:
    ChipResampler(int chipRate, int outputRate) : chipRate_(chipRate), outputRate_(outputRate) {}

    // How many chip samples the next `frames` output samples pass: output sample i lies
    // phase_ + i * chipRate_ past the older chip sample, each outputRate_ of it one chip sample.
    int ChipSamplesFor(int frames) const {
        if (frames <= 0) return 0;
        return static_cast<int>((phase_ + static_cast<std::int64_t>(frames - 1) * chipRate_) /
                                outputRate_);
    }
    // The most output samples whose chip samples fit in `chipSamples`.
    int FramesWithin(int chipSamples) const {
        int frames = (chipSamples - 1) * outputRate_ / chipRate_;
        return frames > 1 ? frames : 1;
    }
    // The next output sample, taking from `chip` the chip samples it passes.
    float Next(const std::int16_t*& chip) {
        for (; phase_ >= outputRate_; phase_ -= outputRate_) {
            older_ = newer_;
            newer_ = *chip++;
        }
        float along = static_cast<float>(phase_) / static_cast<float>(outputRate_);
        phase_ += chipRate_;
        return static_cast<float>(older_) + static_cast<float>(newer_ - older_) * along;
    }

private:
    const int chipRate_, outputRate_;
    // How far the next output sample lies past the older chip sample, in 1/outputRate_ of a
    // chip sample.
    int phase_ = 0;
    int older_ = 0, newer_ = 0;
};
