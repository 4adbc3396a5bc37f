// SPDX-License-Identifier: GPL-2.0-or-later
// A recorded session's sound as samples: the stamped events (machine time) through the same
// renderer and voices as the host plays them, from machine time 0.
#pragma once
#include <vector>

#include "pc/SoundEvent.h"

inline constexpr int OfflineSampleRate = 48000;
inline constexpr int OfflineBlockFrames = 512;

// `duration` of mono samples; events must be in time order.
std::vector<float> RenderOffline(const std::vector<SoundEvent>& events, Micros duration,
                                 int sampleRate = OfflineSampleRate,
                                 int blockFrames = OfflineBlockFrames);
