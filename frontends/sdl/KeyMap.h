// SPDX-License-Identifier: GPL-2.0-or-later
// Which PC/AT key sits where a physical key of the player's keyboard sits (SDL scancodes name
// positions, not characters, so any layout gives the same scan codes).
#pragma once
#include <SDL_scancode.h>

#include <optional>

#include "pc/PcKeys.h"

// The key at that position, or nothing for keys the PC keyboard did not have. The Pause key is
// not here: it is a key of its own only with Ctrl (see KeyInput).
std::optional<PcKey> PcKeyAt(SDL_Scancode position);
