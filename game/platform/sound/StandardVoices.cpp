// SPDX-License-Identifier: GPL-2.0-or-later
#include "StandardVoices.h"

#include "OplVoice.h"
#include "SpeakerVoice.h"

void AddStandardVoices(SoundRenderer& renderer) {
    renderer.AddVoice(std::make_unique<SpeakerVoice>(renderer.SampleRate()), SpeakerGain);
    // Dividing by 0.0956 gives the chip about 10.5 times the speaker's gain, which evens out their
    // loudness.
    renderer.AddVoice(std::make_unique<OplVoice>(renderer.SampleRate()), SpeakerGain / OplToneRms);
}
