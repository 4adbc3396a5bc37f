// SPDX-License-Identifier: GPL-2.0-or-later
// One source of the sound mixer: the speaker, the FM chip. The renderer hands each voice the
// stamped events it accepts, in time order, between the stretches of samples it asks for.
#pragma once
#include "pc/SoundEvent.h"

class Voice {
public:
    virtual ~Voice() = default;
    virtual bool Accepts(const SoundEvent& e) const = 0;
    // The event takes effect `fraction` of a sample (0 <= fraction < 1) after the samples
    // rendered so far.
    virtual void Apply(const SoundEvent& e, double fraction) = 0;
    // Adds the next `frames` mono samples (full scale +-1.0) into `out`.
    virtual void Render(float* out, int frames) = 0;
    // Until its next event it would add nothing but zeros: the mixer need not ask.
    virtual bool Silent() const = 0;
};
