// SPDX-License-Identifier: GPL-2.0-or-later
// Takes the constant part out of the mix: the speaker's square starts from silence on one side
// of zero, and a loudspeaker cannot hold a level anyway.
#pragma once
#include <cmath>
#include <numbers>

class DcBlocker {
public:
    static constexpr double CornerHz = 5;  // well below the game's lowest tone (19 Hz)

    explicit DcBlocker(int sampleRate)
        : pole_(std::exp(-2 * std::numbers::pi * CornerHz / sampleRate)) {}

    // Fed zeros, the output falls back to zero slowly (a fifth of a second per 27 dB); under
    // half a step of 16 bits it is taken as settled there. What is left cannot be heard, and a
    // silent mix then costs nothing soon after the sound has died away.
    static constexpr double SettledLevel = 1.0 / 65536;

    double Next(double x) {
        double y = x - lastIn_ + pole_ * lastOut_;
        if (x == 0 && std::abs(y) < SettledLevel) y = 0;
        lastIn_ = x;
        lastOut_ = y;
        return y;
    }
    // Fed zeros, it gives zeros.
    bool Settled() const { return lastIn_ == 0 && lastOut_ == 0; }

private:
    double pole_;
    double lastIn_ = 0, lastOut_ = 0;
};
