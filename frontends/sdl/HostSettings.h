// SPDX-License-Identifier: GPL-2.0-or-later
// How the player's PC is set up: chosen on the command line or kept in the config file.
#pragma once
#include <optional>

#include "frontends/sdl/Remapping.h"

namespace host {

// The sound hardware of the PC the game finds.
enum class SoundCard {
    AdLib,    // the FM card at 0x388 beside the speaker
    Speaker,  // no card: every tone from the speaker
    None,     // a silent PC
};

inline constexpr int MaxScale = 8;
inline constexpr int MaxVolume = 100;

struct HostSettings {
    bool fullscreen = false;
    std::optional<int> scale;  // the window's whole scale; unset: the largest that fits
    SoundCard sound = SoundCard::AdLib;
    int volume = MaxVolume;  // percent
    Remapping remapping;     // the player's own keys and buttons
};

}  // namespace host
