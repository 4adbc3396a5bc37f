// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's sound sources as the mixer plays them, the same for the host and offline.
#pragma once
#include "render/sound/SoundRenderer.h"

// The speaker's square at this gain of full scale: loud enough, well clear of clipping.
inline constexpr float SpeakerGain = 0.25f;

void AddStandardVoices(SoundRenderer& renderer);
