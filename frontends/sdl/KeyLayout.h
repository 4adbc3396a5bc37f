// SPDX-License-Identifier: GPL-2.0-or-later
// Which PC key each host key and controller button sends: the PC keyboard's own place for a key
// (KeyMap), the controller's usual buttons, and over them the player's remapping.
#pragma once
#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

#include <array>
#include <optional>

#include "pc/PcKeys.h"
#include "frontends/sdl/Remapping.h"

namespace host {

class KeyLayout {
public:
    KeyLayout() = default;
    explicit KeyLayout(const Remapping& remapping);

    // The PC key the host key at `position` sends, if any (not the Pause key: see KeyInput).
    std::optional<PcKey> AtKey(SDL_Scancode position) const;
    // The PC key a controller's button sends, if any.
    std::optional<PcKey> AtButton(SDL_GameControllerButton button) const;

private:
    std::array<PcKey, SDL_NUM_SCANCODES> keys_{};             // {0}: the key's own place
    std::array<PcKey, SDL_CONTROLLER_BUTTON_MAX> buttons_{};  // {0}: the usual meaning
};

}  // namespace host
