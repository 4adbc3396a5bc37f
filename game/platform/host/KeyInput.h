// SPDX-License-Identifier: GPL-2.0-or-later
// The window's keyboard and focus events as presses and releases of the PC keyboard's keys.
// SDL's own key repeat is ignored: the PC keyboard repeats a held key by itself.
#pragma once
#include <SDL_events.h>

#include "Keyboard.h"

namespace host {

enum class KeyOutcome {
    None,              // nothing for the PC
    Delivered,         // keys went down or up
    ToggleFullscreen,  // Alt+Enter: the host's, not the PC's
};

KeyOutcome HandleKeyEvent(const SDL_Event& event, Keyboard& keyboard);

}  // namespace host
