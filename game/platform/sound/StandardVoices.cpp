#include "StandardVoices.h"

#include "SpeakerVoice.h"

void AddStandardVoices(SoundRenderer& renderer) {
    renderer.AddVoice(std::make_unique<SpeakerVoice>(renderer.SampleRate()), SpeakerGain);
}
