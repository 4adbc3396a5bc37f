// SPDX-License-Identifier: GPL-2.0-or-later
// Where on the output's sample line an event stamped at time t (in microseconds) takes effect:
// sample = originSample + (t - origin) * samplesPerMicro. Offline the stamps are machine time from
// sample 0; live they are real time, anchored to the audio device's own count of samples.
#pragma once
#include "pc/Time.h"

struct Timeline {
    Micros origin = 0;
    double originSample = 0;
    double samplesPerMicro = 0;

    // Time 0 at sample 0.
    static Timeline FromStart(int sampleRate) {
        return {0, 0, sampleRate / static_cast<double>(MicrosPerSecond)};
    }

    double SampleOf(Micros t) const {
        double span =
            t >= origin ? static_cast<double>(t - origin) : -static_cast<double>(origin - t);
        return originSample + span * samplesPerMicro;
    }
};
