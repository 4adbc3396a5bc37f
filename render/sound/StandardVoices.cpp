// SPDX-License-Identifier: GPL-2.0-or-later
#include "render/sound/StandardVoices.h"

#include "render/sound/OplVoice.h"
#include "render/sound/SpeakerVoice.h"

// Gives the renderer a speaker and an FM chip voice, both built for its sample rate and owned by
// it.
void AddStandardVoices(SoundRenderer& renderer) {
    renderer.AddVoice(std::make_unique<SpeakerVoice>(renderer.SampleRate()), SpeakerGain);
    renderer.AddVoice(std::make_unique<OplVoice>(renderer.SampleRate()), SpeakerGain / OplToneRms);
}
