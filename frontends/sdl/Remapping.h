// SPDX-License-Identifier: GPL-2.0-or-later
// The player's own keys and buttons for the game's four: config lines like "key.left = a, Left"
// or "pad.fire = a, x" make those host keys or controller buttons send the PC key's scan codes
// (← → space Esc) instead of their own. Every key or button not named keeps its place.
#pragma once
#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/PcKeys.h"

namespace host {

struct Remapping {
    std::vector<std::pair<SDL_Scancode, PcKey>> keys;                 // later ones win
    std::vector<std::pair<SDL_GameControllerButton, PcKey>> buttons;  // likewise
};

// Reads the setting `name` = `value` when it is one of remapping's (key.left, key.right,
// key.fire, key.quit and pad.* the same); nothing for any other name. False, with a message
// naming the first bad name, when the value is not a comma-separated list of host key names
// (SDL's: a, Left, Space, Keypad 4, Left Ctrl ...) or button names (a, b, x, y, back, start,
// leftshoulder, dpleft ...).
std::optional<bool> ReadRemapping(std::string_view name, std::string_view value, Remapping& into,
                                  std::string& error);

}  // namespace host
